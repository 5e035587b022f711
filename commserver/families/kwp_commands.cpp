// SPDX-License-Identifier: GPL-3.0-or-later
#include "kwp_commands.h"

#include "kwp_ids.h"
#include "kwp_security.h"

namespace eculink {

using namespace kwp;

// Fills every request from the service and local-id constants. The requests all devices share are
// set first; the switch then picks the target address, identification, trouble-code and security
// requests per device. Weber-7A, Weber-11, Weber-M7 and Delphi break out to the shared Weber seed
// and key lines at the end, and Kokusan sets its own and returns. Any other device returns with
// the shared requests rewritten, while its target address, identification, trouble-code and
// security entries keep what they held.
void InitKwpCommands(KwpCommands& c, ecuDevices device) {
    c.StartCommunication = MakeBytes({kStartCommunication});
    c.StopCommunication = MakeBytes({kStopCommunication});
    // P2min, P2max, P3min, P3max, P4min of the normal link.
    c.AccessTimingParameters =
        MakeBytes({kAccessTimingParameters, 0x03, 0x00, 0x06, 0x00, 0x14, 0x00});
    c.TesterPresent = MakeBytes({kTesterPresent});
    c.ReadDataByLocalIdentifier = MakeBytes({kReadDataByLocalIdentifier});
    c.ReadMemoryByAddress = MakeBytes({kReadMemoryByAddress});
    c.StartDiagnosticSession = MakeBytes({kStartDiagnosticSession, kProgrammingSession});
    c.StartRoutine01 = MakeBytes({kStartRoutine, kRoutineCheckSegment});
    c.RoutineResults01 = MakeBytes({kRequestRoutineResults, kRoutineCheckSegment});
    c.StartRoutine02 = MakeBytes({kStartRoutine, kRoutineErase});
    c.RoutineResults02 = MakeBytes({kRequestRoutineResults, kRoutineErase});
    c.RequestDownload = MakeBytes({kRequestDownload});
    c.TransferData = MakeBytes({kTransferData});
    c.RequestTransferExit = MakeBytes({kRequestTransferExit});

    // Weber-7A and Weber-11 use both of these; Weber-M7 uses only the clear request.
    const Bytes weberCodes = MakeBytes({kReadStatusOfDtc, kAllGroups, 0x00});
    const Bytes weberClear = MakeBytes({kClearDiagnosticInformation, kAllGroups, 0x00});
    switch (device) {
    case ecuWeber7A:
        c.targetAddress = kWeber7AAddress;
        c.ReadEcuIdentification = MakeBytes({kReadDataByLocalIdentifier, kWeberIdentification});
        c.ReadTroubleCodes = weberCodes;
        c.ClearTroubleCodes = weberClear;
        break;
    case ecuWeber11:
        c.targetAddress = kEngineAddress;
        c.ReadEcuIdentification = MakeBytes({kReadEcuIdentification, kWeberIdentification});
        c.ReadTroubleCodes = weberCodes;
        c.ClearTroubleCodes = weberClear;
        break;
    case ecuWeberM7:
        c.targetAddress = kEngineAddress;
        c.ReadEcuIdentification = MakeBytes({kReadDataByLocalIdentifier, kWeberIdentification});
        c.ReadTroubleCodes = MakeBytes({kReadDtcByStatus, 0x00, kAllGroups, 0x00});
        c.ClearTroubleCodes = weberClear;
        break;
    case ecuDelphi:
        c.targetAddress = kEngineAddress;
        c.ReadEcuIdentification = MakeBytes({kReadDataByLocalIdentifier, kDelphiIdentification});
        c.ReadTroubleCodes = MakeBytes({kReadDtcByStatus, 0x00, 0x00, 0x00});
        c.ClearTroubleCodes = MakeBytes({kClearDiagnosticInformation, 0x00, 0x00});
        break;
    case ecuKokusan:
        c.targetAddress = kEngineAddress;
        // Kokusan's identification request carries no local id.
        c.ReadEcuIdentification = MakeBytes({kReadEcuIdentification});
        c.ReadTroubleCodes = MakeBytes({kReadDtcByStatus, 0x00});
        c.ClearTroubleCodes = MakeBytes({kClearDiagnosticInformation});
        // The whole program area from 8000, one block.
        c.RequestDownload = MakeBytes({kRequestDownload, 0x00, 0x80, 0x00, 0x01, 0xFF, 0xFF});
        c.RequestSeed = MakeBytes({kSecurityAccess, kKokusanRequestSeed});
        c.SendKey = MakeBytes({kSecurityAccess, kKokusanSendKey});
        // Kokusan returns here so the Weber seed and key requests below never overwrite its own.
        return;
    default:
        return;
    }
    // Reached only by the Weber devices and Delphi; the seed request carries the shared access
    // word after the sub-function and a zero byte.
    c.RequestSeed = MakeBytes({kSecurityAccess, kWeberRequestSeed, 0x00}) + kWeberAccessWord;
    c.SendKey = MakeBytes({kSecurityAccess, kWeberSendKey});
}

} // namespace eculink
