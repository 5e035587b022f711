// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cases/customer_info.h"

#include <QString>

#include <array>
#include <cstdint>
#include <string>

namespace tolvar {

// The customer screen's ten boxes: the control, the record's field and the label's key
// ("" for a box that shares the label above it).
struct CustomerField {
    const char* control;
    std::string CustomerVehicleInfo::*field;
    const char* labelKey;
};
extern const std::array<CustomerField, 10> kCustomerFields;

// One row of the controller's identification: its label, its text and, for a row filled
// by an item, the item's tag and the display id its values come back with. Where the text
// is only the printable part of the bytes read, bytesHex gives all of them.
struct IdRow {
    std::string labelKey;
    QString text;
    std::string itemTag;
    bool shown = false;
    QString bytesHex;
};

// The identification rows 1..8 the customer screen shows for the connected device.
class CustomerIdRows {
public:
    static constexpr int kRows = 8;
    static constexpr int32_t kMse10 = 1;
    static constexpr int32_t kDelphi = 16384;

    CustomerIdRows(int32_t device, const std::string& idCustomer, const std::string& idHardware,
                   const std::string& idSoftware);
    // Row n (1..8).
    const IdRow& Row(int n) const { return rows_[static_cast<std::size_t>(n - 1)]; }
    // The last row shown.
    int LastShown() const;
    // A value of a row's item, as the row shows it; false when no row takes that id.
    bool Take(int displayId, const std::string& value);

private:
    std::array<IdRow, kRows> rows_;
};

} // namespace tolvar
