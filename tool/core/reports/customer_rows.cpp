// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/customer_rows.h"

#include "reports/text_wrap.h"

namespace tolvar {

// Each entry ties a name to a member of CustomerVehicleInfo and a text key. Four entries carry an
// empty key.
const std::array<CustomerField, 10> kCustomerFields = {{
    {"TxtName", &CustomerVehicleInfo::CustomerName, "CustomerName"},
    {"txtAddress1", &CustomerVehicleInfo::Address1, "Address"},
    {"txtAddress2", &CustomerVehicleInfo::Address2, ""},
    {"TxtCity", &CustomerVehicleInfo::City, ""},
    {"TxtState", &CustomerVehicleInfo::State, ""},
    {"TxtZip", &CustomerVehicleInfo::PostalCode, ""},
    {"txtComments", &CustomerVehicleInfo::Comments, "Comments"},
    {"TxtMake", &CustomerVehicleInfo::Make, "Make"},
    {"TxtModel", &CustomerVehicleInfo::Model, "Model"},
    {"TxtSerial", &CustomerVehicleInfo::SerialNumber, "SerialNum"},
}};

namespace {

// The MSE 1.1 names itself so in its software id; its four extra rows are items.
constexpr char kMse11Prefix[] = "MSE1.1";
// Rows are numbered from 1, so the four MSE rows fill indexes 3 to 6.
constexpr int kFirstMse11Row = 4;
const std::array<std::pair<const char*, const char*>, 4> kMse11Rows = {{
    {"ECU Name", "ECU1.1Name"},
    {"ECU PN", "ECU1.1PartNum"},
    {"ECU SN", "ECU1.1SerialNum"},
    {"ECU CRC", "ECU1.1CRC"},
}};

// The printable part, and all the bytes where that leaves some out.
void showId(IdRow& row, const std::string& raw) {
    row.text = PrintableId(raw);
    // The hex form is kept only when PrintableId changed something, for example a raw id holding a
    // control byte. Otherwise it is left empty.
    row.bytesHex = row.text.toStdString() == raw ? QString() : IdBytesHex(raw);
}

IdRow idRow(const char* labelKey, const std::string& raw) {
    // The row is made shown, with its text and hex taken from the raw id.
    IdRow row{labelKey, {}, "", true, {}};
    showId(row, raw);
    return row;
}

} // namespace

CustomerIdRows::CustomerIdRows(int32_t device, const std::string& idCustomer,
                               const std::string& idHardware, const std::string& idSoftware) {
    // For Delphi, only the first two rows are set, and no id from the arguments is used. Their
    // values can only arrive through Take.
    if (device == kDelphi) {
        rows_[0] = {"DelphiEndModel", {}, "DelphiEndModel", true, {}};
        rows_[1] = {"DelphiBaseModel", {}, "DelphiBaseModel", true, {}};
        return;
    }
    rows_[0] = idRow("Application", idCustomer);
    rows_[1] = idRow("SWPartNo", idHardware);
    rows_[2] = idRow("HWPartNo", idSoftware);
    // The MSE rows are added only for kMse10 with a software id starting "MSE1.1". They start
    // empty and wait for Take.
    if (device == kMse10 && idSoftware.starts_with(kMse11Prefix))
        for (std::size_t i = 0; i < kMse11Rows.size(); ++i)
            rows_[kFirstMse11Row - 1 + i] = {
                kMse11Rows[i].first, {}, kMse11Rows[i].second, true, {}};
}

// Returns the 1-based number of the highest shown row, or 0 when none is shown.
int CustomerIdRows::LastShown() const {
    int last = 0;
    for (int n = 1; n <= kRows; ++n)
        if (Row(n).shown)
            last = n;
    return last;
}

bool CustomerIdRows::Take(int displayId, const std::string& value) {
    // The display id is 1-based. Ids out of range and hidden rows leave everything unchanged and
    // return false.
    if (displayId < 1 || displayId > kRows || !Row(displayId).shown)
        return false;
    // This uses the same showId as construction, so late values get the same printable text and
    // hex handling.
    showId(rows_[static_cast<std::size_t>(displayId - 1)], value);
    return true;
}

} // namespace tolvar
