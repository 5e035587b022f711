// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bytes.h"
#include "ecu_types.h"

#include <cstdint>

namespace eculink {

// The KWP2000 requests of the selected device (service byte first; the message layer adds
// header and checksum) and its target address. The families own them; the engine only asks
// where requests go.
struct KwpCommands {
    Bytes StartCommunication;
    Bytes StopCommunication;
    Bytes AccessTimingParameters;
    Bytes TesterPresent;
    Bytes ReadDataByLocalIdentifier;
    Bytes ReadMemoryByAddress;
    Bytes StartDiagnosticSession;
    Bytes RequestSeed;
    Bytes SendKey;
    Bytes StartRoutine01;
    Bytes RoutineResults01;
    Bytes StartRoutine02;
    Bytes RoutineResults02;
    Bytes RequestDownload;
    Bytes TransferData;
    Bytes RequestTransferExit;
    Bytes ReadEcuIdentification;
    Bytes ReadTroubleCodes;
    Bytes ClearTroubleCodes;
    uint8_t targetAddress = 0x11;
};

// Rebuilds the set for device; devices without a KWP engine keep the model entries they had.
void InitKwpCommands(KwpCommands& commands, ecuDevices device);

} // namespace eculink
