// SPDX-License-Identifier: GPL-3.0-or-later
#include "main_window/comm_status.h"

namespace tolvar {

// The returned tag keeps its brackets; setStatus strips them and translates the key. knownEcu
// matters only for ecuCommOK, where false gives a red "[Unknown ECU]". Any value not listed, such
// as the -1 that fixStatusWidth passes, gives a red "[Unknown state.]".
StatusLabel StatusLabelFor(int32_t status, bool knownEcu) {
    switch (status) {
    case ecuReady:
        return {"[Starting up...]", kStatusWhite};
    case ecuNoCableOrPower:
        return {"[NoCableOrPower]", kStatusRed};
    case ecuNoComm:
        return {"[Not connected]", kStatusRed};
    case ecuInitializing:
        return {"[Initializing...]", kStatusOrange};
    case ecuCommOK:
        return knownEcu ? StatusLabel{"[Connected.]", kStatusGreen}
                        : StatusLabel{"[Unknown ECU]", kStatusRed};
    case ecuCommLost:
        return {"[Communications lost.]", kStatusBlack};
    case ecuRunSwitchOff:
        return {"[RunSwitchOff]", kStatusRed};
    case ecuFinished:
        return {"[UnprogrammedECU]", kStatusRed};
    default:
        return {"[Unknown state.]", kStatusRed};
    }
}

} // namespace tolvar
