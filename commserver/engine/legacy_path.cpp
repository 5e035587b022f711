#include "cls_ecu2000.h"
#include "comm_thread.h"

// The older request path with the 68 6A F1 header scheme; only the Visteon identification
// uses it.
namespace eculink {

namespace {

uint8_t byteAt(const Bytes& bytes, std::size_t i) {
    return static_cast<uint8_t>(bytes.at(i));
}

} // namespace

int CommThread::SendCommand(const Bytes& packet, bool noReply) {
    int status = statusWorking;
    do {
        weTimedOut = false;
        SendPacket(packet);
        if (noReply)
            return statusPositive;
        WaitForEchoback();
        wide.location = "before waitForReply";
        replyPacket.clear();
        if (!weTimedOut)
            waitForReply();
        if (weTimedOut) {
            CheckConnection();
            return statusNoEcho;
        }
        const int code = GetResponseCode();
        status = code < 1 ? statusPositive
                          : (code == 0x23 ? statusPositive
                                          : (code == 0x21 ? statusWorking : statusNegative));
        if (lastEcuStatus == ecuNoCableOrPower)
            StatusNotify(ecuCommOK);
    } while (status == statusWorking);
    return status;
}

void CommThread::SendPacket(const Bytes& packet) {
    const uint8_t s = packet.empty() ? 0 : byteAt(packet, 0);
    const int flashMode = objBoschECU ? objBoschECU->ecuFlashMode : 0;
    Bytes header;
    if (s < 0x10)
        header = "\x68\x6A\xF1";
    else if ((s >= 0x10 && s <= 0x20) || s == 0x33)
        header = "\x44\x10\xF1";
    else if ((s == 0x31 || s == 0x32) && flashMode == flashIdle)
        header = "\x54\x10\xF1";
    else
        header = {static_cast<char>((packet.size() + 3) * 16 + 4), 0x10, static_cast<char>(0xF1)};
    outPacket = header + packet;
    unsigned sum = 0;
    for (char c : outPacket)
        sum += static_cast<uint8_t>(c);
    outPacket += static_cast<char>(sum & 0xFF);
    rawPacket = packet;
    serial_.flushInput();
    inPkt.clear();
    CommOutStr(outPacket);
    if (s != 0x36)
        LogIt("> " + HexDump(outPacket));
}

void CommThread::WaitForN(std::size_t n) {
    // While programming the limit would come from a setting nothing sets; 400 ms serves both.
    const bool complete = WaitUntil(400, [this, n] { return inPkt.size() >= n; });
    weTimedOut = !complete;
}

void CommThread::WaitForEchoback() {
    const int flashMode = objBoschECU ? objBoschECU->ecuFlashMode : 0;
    WaitForN(outPacket.size());
    if (weTimedOut) {
        LogIt("*** timed out waiting for echoBack ecuFlashMode: " + std::to_string(flashMode));
        if (iOverrun == 0) {
            LogIt(">> lostCableOrPower, detected in WaitForEchoback--timedOut");
            StatusNotify(ecuNoCableOrPower);
        }
    } else if (iOverrun == 0) {
        for (std::size_t i = 0; i < outPacket.size(); ++i) {
            if (inPkt[i] != outPacket[i]) {
                LogIt("*** Data Collision on K-Line at " + std::to_string(i + 1));
                break;
            }
        }
    }
    const std::size_t echo = outPacket.size() - std::min<std::size_t>(iOverrun, outPacket.size());
    inPkt.erase(0, std::min(echo, inPkt.size()));
    iOverrun = 0;
}

void CommThread::waitForReply() {
    wide.location = "before getting first 2 of reply: " + HexDump(inPkt);
    WaitForN(2);
    if (weTimedOut) {
        LogIt("*** timedOut: " + wide.location);
        return;
    }
    const uint8_t first = byteAt(inPkt, 0);
    const uint8_t request0 = rawPacket.empty() ? 0 : byteAt(rawPacket, 0);
    const uint8_t request1 = rawPacket.size() < 2 ? 0 : byteAt(rawPacket, 1);
    std::size_t total = 0;
    if (first == 0x48) {
        switch (request0) {
        case 0x01:
            total = request1 == 0x0C ? 8 : (request1 == 0x00 ? 10 : 7);
            break;
        case 0x02:
            total = (request1 == 0x0C || request1 == 0x02) ? 9 : 8;
            break;
        case 0x03:
            total = 11;
            break;
        case 0x04:
            total = 5;
            break;
        default:
            break;
        }
    } else if (first >= 0x44) {
        total = first / 16 + 1u;
    }
    if (total < 5) {
        MsgBoxDebug("Unhandled packet format: " + Hex2(first), "CommServer");
        weTimedOut = true;
        return;
    }
    wide.location = "before waiting for the pkt tail";
    WaitForN(total);
    if (weTimedOut) {
        LogIt("*** died before receiving full reply, wanted " + std::to_string(total) + ", got " +
              HexDump(inPkt));
        return;
    }
    LogIt("< " + HexDump(inPkt.substr(0, total)));
    replyPacket = inPkt.substr(3, total - 4);
    inPkt.erase(0, total);
}

int CommThread::GetResponseCode() const {
    if (replyPacket.empty())
        return 0;
    if (byteAt(replyPacket, 0) == 0x7F)
        return byteAt(replyPacket, replyPacket.size() - 1);
    return -byteAt(replyPacket, 0);
}

bool CommThread::CheckConnection() {
    const bool active = bActive;
    bActive = false;
    return active;
}

void CommThread::IdentifyVisteon() {
    const int status = SendCommand(Bytes("\x01\x00", 2));
    auto& id = wide.ECU_IdInfo;
    if (replyPacket.size() == 6) {
        id[0] = "Visteon Controller";
        std::string hex = HexDump(replyPacket.substr(2, 4));
        while (!hex.empty() && hex.back() == ' ')
            hex.pop_back();
        id[1] = "PVM-100 (" + hex + ")";
        id[2] = "Ravine Motorcycle";
    } else if (!replyPacket.empty()) {
        MsgBoxDebug("Got response with improper ID info\n" + HexDump(replyPacket) +
                        "\nleftOver: " + HexDump(inPkt),
                    " Error in CommServer");
        id[0] = "Visteon???";
        id[1] = "PID Reply " + HexDump(replyPacket);
    }
    if (status == statusNoEcho && weTimedOut) {
        CheckClientGone();
        StatusNotify(ecuRunSwitchOff);
    } else {
        StatusNotify(ecuCommOK);
        tmrSampleRate->setEnabled(true);
    }
}

} // namespace eculink
