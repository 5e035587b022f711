// SPDX-License-Identifier: GPL-3.0-or-later
#include "main_window/verify_system.h"

#include "database/diag_criteria.h"

#include <algorithm>
#include <cctype>

namespace tolvar {

namespace {

// Each byte goes through unsigned char, so bytes above 127 never reach toupper as negative values.
std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

} // namespace

bool VerifyConnectedSystem(const DiagDatabase& vehicles, const ItemModel& model, int32_t vehicleId,
                           int32_t brandAccess, std::string idHardware,
                           const std::string& idSoftware) {
    // NUL bytes in the hardware id become spaces, so an id padded with NULs is matched as text.
    std::replace(idHardware.begin(), idHardware.end(), '\0', ' ');
    const std::string hardware = upper(idHardware);
    if (hardware == "BOSCH???")
        return false;
    DiagRecordset systems = vehicles.Query("SystemID");
    // The software tag MA1.7 selects its row directly. Any other id tries the full hardware tag,
    // then its first three characters, then filters on its first two. For example, "ABCD" tries
    // "ABCD", then "ABC", then "AB".
    if (idSoftware == "MA1.7") {
        systems.Find("IDTag = 'MA1.7'", 1);
    } else {
        systems.Find("IDTag = " + QuotedCriteriaValue(hardware), 1);
        if (systems.Eof()) {
            systems.MoveFirst();
            systems.Find("IDTag = " + QuotedCriteriaValue(hardware.substr(0, 3)), 1);
        }
        if (systems.Eof()) {
            systems.MoveFirst();
            systems.Filter("IDTag = " + QuotedCriteriaValue(hardware.substr(0, 2)));
        }
    }
    if (systems.Eof())
        return false;
    // The system's Access bits must share at least one bit with brandAccess.
    if ((FieldInt32(systems.Field("Access")) & brandAccess) == 0)
        return false;
    const std::string idTag = FieldText(systems.Field("IDTag"));
    const SystemInfo system = model.FindSystemByTag(idTag);
    // A vehicle with no VehicleID rows accepts any system. A vehicle that has rows must list this
    // IDTag among them.
    DiagRecordset accepted = vehicles.Query("VehicleID", "VehicleID=" + std::to_string(vehicleId));
    if (!accepted.Eof()) {
        accepted.Find("IDTag = " + QuotedCriteriaValue(idTag), 1);
        if (accepted.Eof())
            return false;
    }
    // The system found must also be the model's current system.
    return system.SystemID == model.CurrentSystem.SystemID;
}

} // namespace tolvar
