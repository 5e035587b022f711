// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace tolvar {

// The customer's and vehicle's typed data for the whole run, which the work orders fill and
// the printed report and the customer screen show.
struct CustomerVehicleInfo {
    std::string CustomerName, Address1, Address2, City, State, PostalCode, Comments;
    std::string Make, Model, SerialNumber;
    bool operator==(const CustomerVehicleInfo&) const = default;
};

} // namespace tolvar
