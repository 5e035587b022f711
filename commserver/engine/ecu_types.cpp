// SPDX-License-Identifier: GPL-3.0-or-later
#include "ecu_types.h"

#include <array>

namespace eculink {

// For example, NameOf(2, kFlashModeNames) gives "flash" + "Ready"; a list without "/" comes back
// whole, and a negative or missing field, or a last field without its closing "/", gives the
// prefix alone.
std::string NameOf(int mode, const std::string& names) {
    const auto slash = names.find('/');
    if (slash == std::string::npos)
        return names;
    std::string result = names.substr(0, slash);
    if (mode < 0)
        return result;
    std::size_t start = slash + 1;
    for (int field = 0; start < names.size(); ++field) {
        const auto end = names.find('/', start);
        if (end == std::string::npos)
            break;
        if (field == mode)
            return result + names.substr(start, end - start);
        start = end + 1;
    }
    return result;
}

std::string StatusName(int status) {
    static constexpr std::array<const char*, 15> names = {
        "ecuReady",         "ecuNoCable",        "ecuNoPower",      "ecuNoCableOrPower",
        "ecuNoComm",        "ecuCableDetected",  "ecuInitializing", "ecuCommOK",
        "ecuCommLost",      "ecuRunSwitchOff",   "ecuFinished",     "ecuWrongCable",
        "ecuNoSerialCable", "ecuNoVehicleCable", "ecuWrongECU"};
    // Negative values and values from 15 upward both give "UnknownState".
    if (status < 0 || status >= static_cast<int>(names.size()))
        return "UnknownState";
    return names[static_cast<std::size_t>(status)];
}

} // namespace eculink
