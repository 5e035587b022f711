#pragma once

#include "item_model.h"
#include "middle_layer.h"
#include "settings.h"

namespace tolvar {

// The grid slot last loaded or saved for a system ("Grid/<sys>/Last"), 0 for none.
int LastGridSlot(const Settings& settings, int32_t system);

// Loads a saved grid slot ("Grid/<sys>/<slot>": values "1".."14" are the items' tags in
// row order) into the items' InGrid and ID, and makes it the current and last slot. A
// missing slot leaves the layout and sets no current slot; an emptied slot ("1" = "-1")
// falls back to the default grid.
void LoadGridSlot(Settings& settings, int32_t system, int slot, ItemModel& model, bool superUser,
                  LiveState& live, const QString& emptyText);

} // namespace tolvar
