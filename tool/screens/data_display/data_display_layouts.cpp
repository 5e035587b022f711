// The Data Display's named grid layouts: five slots per system, saved and loaded through
// the shared selection window, and the factory set restored from its registry file.
#include "data_display/data_display.h"

#include "binding/middle_layer.h"
#include "data_display/grid_slots.h"
#include "display/menu_list.h"
#include "items/item_model.h"
#include "settings/settings.h"
#include "windows/item_select_window.h"
#include "windows/screen_context.h"

#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace tolvar {

void DataDisplay::LoadLayout() {
    const int32_t system = context_.model().CurrentSystem.SystemID;
    const QString empty = translated("empty");
    ItemSelectWindow window;
    MenuList& list = window.list();
    list.SetTitle(translated("LoadGridConfig"));
    for (const QString& entry : GridSlotEntries(context_.settingsStore(), system, empty))
        list.AddItem(entry);
    list.AddItem(translated("Restore Defaults"));
    context_.binding().Live.RestoreGrid = false;
    connect(&list, &MenuList::Chosen, &window, [this, &window](int position, const QString& text) {
        window.close();
        ChooseLayoutToLoad(position, text);
    });
    window.FitToList();
    window.exec();
}

void DataDisplay::ChooseLayoutToLoad(int position, const QString& text) {
    const QString empty = translated("empty");
    if (text == "CmdQuit" || text == "KeyQuit" || position < 1 || position > 6 ||
        IsEmptySlotEntry(text, empty, position))
        return;
    LiveState& live = context_.binding().Live;
    live.GridModified = false;
    Settings& store = context_.settingsStore();
    const int32_t system = context_.model().CurrentSystem.SystemID;
    int slot = position;
    if (position == 6) {
        const QString factory =
            QString("%1/GridRestore/%2.reg").arg(context_.settings().AppPath).arg(system);
        if (QFileInfo::exists(factory)) {
            const RegImportResult imported = store.Import(factory);
            if (!imported.ok)
                context_.ShowMessage(imported.error.toStdString(), 0, true);
        } else {
            context_.ShowMessage("Grid restoration files are missing.  No grid configurations have "
                                 "been modified.",
                                 0, true);
        }
        slot = 1;
    }
    title_->setText(GridSlotEntries(store, system, empty).value(slot - 1));
    LoadGridSlot(store, system, slot, context_.model(), context_.superUser(), live, empty);
    context_.binding().StopAllItems();
    FillGrid(false);
    context_.binding().Recording().Clear();
    FitGridFont();
}

void DataDisplay::SaveLayout(const std::function<void(QDialog&)>& show) {
    const int32_t system = context_.model().CurrentSystem.SystemID;
    const QString empty = translated("empty");
    LiveState& live = context_.binding().Live;
    ItemSelectWindow window;
    MenuList& list = window.list();
    list.SetTitle(translated("SaveGridConfig"));
    const QStringList entries = GridSlotEntries(context_.settingsStore(), system, empty);
    for (const QString& entry : entries)
        list.AddItem(entry);
    auto* name = new QLineEdit(&window);
    name->setObjectName("txtNewName");
    name->setFont(QFont("Arial", 16));
    auto* save = new QPushButton(translated("Save"), &window);
    save->setObjectName("cmdSaveNew");
    auto* instruction = new QLabel(&window);
    instruction->setObjectName("lblSaveInst");
    instruction->setWordWrap(true);
    instruction->setFrameShape(QFrame::Box);
    window.layout()->addWidget(name);
    window.layout()->addWidget(save);
    window.layout()->addWidget(instruction);
    bool typed = false;
    connect(name, &QLineEdit::textEdited, &window, [&typed] { typed = true; });
    auto showEntry = [&](int position) {
        const QString entry = entries.value(position - 1);
        if (IsEmptySlotEntry(entry, empty, position)) {
            if (!typed)
                name->clear();
            instruction->setText(translated("TypeName"));
        } else {
            if (!typed)
                name->setText(entry);
            instruction->setText(translated("ChangeName"));
        }
        name->setFocus();
    };
    if (live.GridSlot != 0) {
        instruction->setText(translated("ChangeName"));
        list.SetSelected(live.GridSlot);
        name->setText(entries.value(live.GridSlot - 1));
    } else {
        instruction->setText(translated("SelectSlot"));
    }
    connect(&list, &MenuList::HighlightMoved, &window,
            [&](int position, const QString&) { showEntry(position); });
    connect(&list, &MenuList::Chosen, &window, [&](int position, const QString& text) {
        if (text == "CmdQuit" || text == "KeyQuit" || position < 1)
            window.close();
        else
            showEntry(position);
    });
    connect(save, &QPushButton::clicked, &window, [&] {
        const int slot = list.Selected();
        const QString chosen = name->text().trimmed();
        if (slot < 1)
            return;
        if (chosen.isEmpty()) {
            instruction->setText(translated("BlankName"));
            return;
        }
        for (int other = 1; other <= entries.size(); ++other) {
            if (other != slot && entries[other - 1] == chosen) {
                instruction->setText(translated("DupeName"));
                return;
            }
        }
        QStringList tags;
        for (int row = 1; row < grid_->rowCount(); ++row)
            if (const RequestItem* item = itemOfRow(row))
                tags << QString::fromStdString(item->tag);
        if (!SaveGridSlot(context_.settingsStore(), system, slot, chosen, tags))
            context_.ShowMessage(context_.texts().Translate("ErrorConfigSave"), 0, true);
        live.GridSlot = slot;
        live.GridModified = false;
        window.close();
    });
    window.FitToList();
    window.resize(window.width(), window.height() + window.height() / 6 + 120);
    show(window);
}

} // namespace tolvar
