// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "live/layout_slots.h"

#include <QString>

#include <functional>
#include <optional>
#include <string>

class QDialog;

namespace tolvar {

class ScreenContext;

// The load and save dialogs of the named layouts, shared by the Data Display and the
// Sensor Data screen; each screen applies a loaded slot in its own way.

// The position of "Restore Defaults" in the load list, after the five slots.
constexpr int kRestoreDefaultsEntry = LayoutSlots::kSlots + 1;

// Shows the load list (the five slots, then "Restore Defaults") titled by the key, and
// hands a choice to chosen(position, text).
void ShowLoadList(ScreenContext& context, LayoutSlots& layouts, const std::string& titleKey,
                  const std::function<void(int, const QString&)>& chosen);

// The slot a choice in the load list loads: none when the list was closed or an empty slot
// chosen. "Restore Defaults" asks first, since it overwrites the user's slots; when the
// user agrees the factory file is imported (a missing file is said) and slot 1 loads.
std::optional<int> SlotToLoad(ScreenContext& context, LayoutSlots& layouts, LayoutKind kind,
                              int position, const QString& text);

// The save dialog: the slot list, a name box, "Save" and an instruction. Saves the tags
// under the name in the selected slot and makes it the screen's current slot (state); a blank or
// duplicate name is refused in the instruction. keepTypedName leaves a name the user typed when the
// highlight moves. show runs the dialog (exec, or a test's hand).
void SaveLayoutDialog(ScreenContext& context, LayoutSlots& layouts, LayoutState& state,
                      const std::string& titleKey, const QStringList& tags, bool keepTypedName,
                      const std::function<void(QDialog&)>& show);

} // namespace tolvar
