// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ecu_types.h"

#include <array>
#include <string>

namespace eculink {

// Server-wide values: one copy per server process, shared by the automation object and
// the protocol engine.
struct ServerState {
    bool Ready = false;
    bool Busy = false;
    ecuStatus State = ecuReady;
    bool DebugMode = false;
    bool BaseTimingMode = false;
    std::string ClientName;
    ecuDevices Device = ecuNone;
    // 0 hardware, 1 software, 2 customer; raw bytes as the controller sent them.
    std::array<std::string, 3> ECU_IdInfo{"UNKNOWN", "UNKNOWN", "UNKNOWN"};

    bool gWeberRunning = false;
    bool gKokusanRunning = false;
    // A family request loop is on the stack (a restart can run inside one of its waits).
    bool requestLoopActive = false;
    bool gFlashAbort = false;
    // The current step, named in error reports.
    std::string location;
};

} // namespace eculink
