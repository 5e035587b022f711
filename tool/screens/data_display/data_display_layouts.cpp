// SPDX-License-Identifier: GPL-3.0-or-later
// The Data Display's named grid layouts: five slots per system, saved and loaded through
// the shared layout dialogs, and the factory set restored from its registry file.
#include "data_display/data_display.h"

#include "binding/screen_services.h"
#include "items/item_model.h"
#include "live/layout_slots.h"
#include "recording/layout_dialogs.h"
#include "windows/screen_context.h"

#include <QLabel>
#include <QTableWidget>

namespace tolvar {

// Slots are kept per system of the current model. The translated "empty" text names the unused
// ones.
LayoutSlots DataDisplay::gridSlots() const {
    return LayoutSlots(context_.SettingsStore(), LayoutKind::Grid,
                       context_.Model().CurrentSystem.SystemID, context_.Translated("empty"));
}

void DataDisplay::LoadLayout() {
    LayoutSlots layouts = gridSlots();
    // Clearing the restore flag makes the next request start every grid item, not just those that
    // were requested before.
    kept().RestoreGrid = false;
    ShowLoadList(context_, layouts, "LoadGridConfig",
                 [this](int position, const QString& text) { ChooseLayoutToLoad(position, text); });
}

// When SlotToLoad yields no slot, nothing changes.
void DataDisplay::ChooseLayoutToLoad(int position, const QString& text) {
    LayoutSlots layouts = gridSlots();
    const std::optional<int> slot = SlotToLoad(context_, layouts, LayoutKind::Grid, position, text);
    if (!slot)
        return;
    LayoutState& state = kept().Layout;
    state.Modified = false;
    // Slots are numbered from 1, so slot n's entry is at list position n − 1.
    live_.Title()->setText(layouts.Entries().value(*slot - 1));
    if (const auto tags = layouts.Load(*slot, state.Slot))
        ShowGridTags(*tags, context_.Model(), context_.SuperUser());
    // Polling of the old rows stops before the grid is refilled and restarts its own items. The
    // recording is cleared because its rows no longer match the grid.
    context_.Polling().StopAllItems();
    FillGrid(false);
    context_.Recorder().Recording().Clear();
    FitGridFont();
}

void DataDisplay::SaveLayout(const std::function<void(QDialog&)>& show) {
    // Tags are gathered in row order, skipping rows with no item, so a saved layout reproduces the
    // order on load.
    QStringList tags;
    for (int row = 1; row < grid_->rowCount(); ++row)
        if (const RequestItem* item = itemOfRow(row))
            tags << QString::fromStdString(item->tag);
    LayoutSlots layouts = gridSlots();
    SaveLayoutDialog(context_, layouts, kept().Layout, "SaveGridConfig", tags, true, show);
}

} // namespace tolvar
