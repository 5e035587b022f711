#pragma once

#include "binding/middle_layer.h"
#include "items/item_model.h"
#include "settings/settings.h"

namespace tolvar {

// The grid slot last loaded or saved for a system ("Grid/<sys>/Last"), 0 for none.
int LastGridSlot(const Settings& settings, int32_t system);

// Loads a saved grid slot ("Grid/<sys>/<slot>": values "1".."14" are the items' tags in
// row order) into the items' InGrid and ID, and makes it the current and last slot. A
// missing slot leaves the layout and sets no current slot; an emptied slot ("1" = "-1")
// falls back to the default grid.
void LoadGridSlot(Settings& settings, int32_t system, int slot, ItemModel& model, bool superUser,
                  LiveState& live, const QString& emptyText);

// Is this list entry the empty slot (exactly "<empty> <slot>"), not a name that merely
// begins with the empty text?
bool IsEmptySlotEntry(const QString& entry, const QString& emptyText, int slot);

// The five slot entries of a system's grid layouts: each slot's name, or the empty text, a
// blank and its number. A system seen for the first time gets its five empty slots.
QStringList GridSlotEntries(Settings& settings, int32_t system, const QString& emptyText);

// Saves the grid's item tags (row order) as a slot with a name and makes it the last slot;
// row values past the last row are removed.
bool SaveGridSlot(Settings& settings, int32_t system, int slot, const QString& name,
                  const QStringList& rowTags);

} // namespace tolvar
