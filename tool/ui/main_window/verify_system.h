// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "database/diag_database.h"
#include "items/item_model.h"

#include <string>

namespace tolvar {

// Whether the connected ECU's identification belongs to the selected vehicle's system.
bool VerifyConnectedSystem(const DiagDatabase& vehicles, const ItemModel& model, int32_t vehicleId,
                           int32_t brandAccess, std::string idHardware,
                           const std::string& idSoftware);

} // namespace tolvar
