#include "kwp_commands.h"

#include "kwp_security.h"

namespace eculink {

namespace {

Bytes bytes(std::initializer_list<int> values) {
    Bytes out;
    for (int v : values)
        out += static_cast<char>(v);
    return out;
}

} // namespace

void InitKwpCommands(KwpCommands& c, ecuDevices device) {
    c.StartCommunication = bytes({0x81});
    c.StopCommunication = bytes({0x82});
    c.AccessTimingParameters = bytes({0x83, 0x03, 0x00, 0x06, 0x00, 0x14, 0x00});
    c.TesterPresent = bytes({0x3E});
    c.ReadDataByLocalIdentifier = bytes({0x21});
    c.ReadMemoryByAddress = bytes({0x23});
    c.StartDiagnosticSession = bytes({0x10, 0x85});
    c.StartRoutine01 = bytes({0x31, 0x01});
    c.RoutineResults01 = bytes({0x33, 0x01});
    c.StartRoutine02 = bytes({0x31, 0x02});
    c.RoutineResults02 = bytes({0x33, 0x02});
    c.RequestDownload = bytes({0x34});
    c.TransferData = bytes({0x36});
    c.RequestTransferExit = bytes({0x37});
    c.RetryList = bytes({0x21, 0x23, 0x78});

    switch (device) {
    case ecuWeber7A:
        c.targetAddress = 0x7A;
        c.ReadEcuIdentification = bytes({0x21, 0x80});
        c.ReadTroubleCodes = bytes({0x17, 0xFF, 0x00});
        c.ClearTroubleCodes = bytes({0x14, 0xFF, 0x00});
        break;
    case ecuWeber11:
        c.targetAddress = 0x11;
        c.ReadEcuIdentification = bytes({0x1A, 0x80});
        c.ReadTroubleCodes = bytes({0x17, 0xFF, 0x00});
        c.ClearTroubleCodes = bytes({0x14, 0xFF, 0x00});
        break;
    case ecuWeberM7:
        c.targetAddress = 0x11;
        c.ReadEcuIdentification = bytes({0x21, 0x80});
        c.ReadTroubleCodes = bytes({0x18, 0x00, 0xFF, 0x00});
        c.ClearTroubleCodes = bytes({0x14, 0xFF, 0x00});
        break;
    case ecuDelphi:
        c.targetAddress = 0x11;
        c.ReadEcuIdentification = bytes({0x21, 0x04});
        c.ReadTroubleCodes = bytes({0x18, 0x00, 0x00, 0x00});
        c.ClearTroubleCodes = bytes({0x14, 0x00, 0x00});
        break;
    case ecuKokusan:
        c.targetAddress = 0x11;
        c.ReadEcuIdentification = bytes({0x1A});
        c.ReadTroubleCodes = bytes({0x18, 0x00});
        c.ClearTroubleCodes = bytes({0x14});
        c.RequestDownload = bytes({0x34, 0x00, 0x80, 0x00, 0x01, 0xFF, 0xFF});
        c.RequestSeed = bytes({0x27, 0x01});
        c.SendKey = bytes({0x27, 0x02});
        return;
    default:
        return;
    }
    c.RequestSeed = bytes({0x27, 0x81, 0x00}) + kWeberAccessWord;
    c.SendKey = bytes({0x27, 0x82});
}

} // namespace eculink
