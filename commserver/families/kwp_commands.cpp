#include "kwp_commands.h"

#include "kwp_security.h"

namespace eculink {

void InitKwpCommands(KwpCommands& c, ecuDevices device) {
    c.StartCommunication = MakeBytes({0x81});
    c.StopCommunication = MakeBytes({0x82});
    c.AccessTimingParameters = MakeBytes({0x83, 0x03, 0x00, 0x06, 0x00, 0x14, 0x00});
    c.TesterPresent = MakeBytes({0x3E});
    c.ReadDataByLocalIdentifier = MakeBytes({0x21});
    c.ReadMemoryByAddress = MakeBytes({0x23});
    c.StartDiagnosticSession = MakeBytes({0x10, 0x85});
    c.StartRoutine01 = MakeBytes({0x31, 0x01});
    c.RoutineResults01 = MakeBytes({0x33, 0x01});
    c.StartRoutine02 = MakeBytes({0x31, 0x02});
    c.RoutineResults02 = MakeBytes({0x33, 0x02});
    c.RequestDownload = MakeBytes({0x34});
    c.TransferData = MakeBytes({0x36});
    c.RequestTransferExit = MakeBytes({0x37});
    c.RetryList = MakeBytes({0x21, 0x23, 0x78});

    switch (device) {
    case ecuWeber7A:
        c.targetAddress = 0x7A;
        c.ReadEcuIdentification = MakeBytes({0x21, 0x80});
        c.ReadTroubleCodes = MakeBytes({0x17, 0xFF, 0x00});
        c.ClearTroubleCodes = MakeBytes({0x14, 0xFF, 0x00});
        break;
    case ecuWeber11:
        c.targetAddress = 0x11;
        c.ReadEcuIdentification = MakeBytes({0x1A, 0x80});
        c.ReadTroubleCodes = MakeBytes({0x17, 0xFF, 0x00});
        c.ClearTroubleCodes = MakeBytes({0x14, 0xFF, 0x00});
        break;
    case ecuWeberM7:
        c.targetAddress = 0x11;
        c.ReadEcuIdentification = MakeBytes({0x21, 0x80});
        c.ReadTroubleCodes = MakeBytes({0x18, 0x00, 0xFF, 0x00});
        c.ClearTroubleCodes = MakeBytes({0x14, 0xFF, 0x00});
        break;
    case ecuDelphi:
        c.targetAddress = 0x11;
        c.ReadEcuIdentification = MakeBytes({0x21, 0x04});
        c.ReadTroubleCodes = MakeBytes({0x18, 0x00, 0x00, 0x00});
        c.ClearTroubleCodes = MakeBytes({0x14, 0x00, 0x00});
        break;
    case ecuKokusan:
        c.targetAddress = 0x11;
        c.ReadEcuIdentification = MakeBytes({0x1A});
        c.ReadTroubleCodes = MakeBytes({0x18, 0x00});
        c.ClearTroubleCodes = MakeBytes({0x14});
        c.RequestDownload = MakeBytes({0x34, 0x00, 0x80, 0x00, 0x01, 0xFF, 0xFF});
        c.RequestSeed = MakeBytes({0x27, 0x01});
        c.SendKey = MakeBytes({0x27, 0x02});
        return;
    default:
        return;
    }
    c.RequestSeed = MakeBytes({0x27, 0x81, 0x00}) + kWeberAccessWord;
    c.SendKey = MakeBytes({0x27, 0x82});
}

} // namespace eculink
