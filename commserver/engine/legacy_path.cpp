// SPDX-License-Identifier: GPL-3.0-or-later
#include "cls_ecu2000.h"
#include "comm_thread.h"
#include "kline_frame.h"
#include "kwp_ids.h"

// The older request path with the 68 6A F1 header scheme; only the Visteon identification
// uses it.
namespace eculink {

namespace {

// Checked access: bytes.at throws std::out_of_range on an index past the end instead of reading
// beyond the buffer.
uint8_t byteAt(const Bytes& bytes, std::size_t i) {
    return static_cast<uint8_t>(bytes.at(i));
}

} // namespace

// Returns an ExchangeStatus as int. With noReply the request is only written out. Otherwise it
// waits for the echo and then the reply; a timeout in either checks the connection and ends with
// statusNoEcho.
int CommThread::sendCommand(const Bytes& packet, bool noReply) {
    int status = statusWorking;
    do {
        message.timedOut = false;
        sendPacket(packet);
        if (noReply)
            return statusPositive;
        waitForEchoback();
        wide.location = "before waitForReply";
        message.replyPacket.clear();
        // The reply is only awaited when the echo came in time; waitForEchoback has already
        // dropped the echo bytes from the input.
        if (!message.timedOut)
            waitForReply();
        if (message.timedOut) {
            checkConnection();
            return statusNoEcho;
        }
        const int code = getResponseCode();
        // Positive replies give negative codes and an empty reply gives 0, both positive here;
        // RoutineNotComplete also counts as done, while Busy sends the request again for as long
        // as the ECU keeps answering busy.
        status = code < 1
                     ? statusPositive
                     : (code == kwp::kRoutineNotComplete
                            ? statusPositive
                            : (code == kwp::kBusyRepeatRequest ? statusWorking : statusNegative));
        // A reply shows cable and power are there, so a standing NoCableOrPower is replaced by
        // CommOK for the client.
        if (session.lastStatus == ecuNoCableOrPower)
            statusNotify(ecuCommOK);
    } while (status == statusWorking);
    return status;
}

void CommThread::sendPacket(const Bytes& packet) {
    // The service byte picks the header; an empty packet is handled as service 0.
    const uint8_t s = packet.empty() ? 0 : byteAt(packet, 0);
    const int flashMode = objBoschECU ? objBoschECU->ecuFlashMode : 0;
    Bytes header;
    if (s < 0x10)
        header =
            MakeBytes({kwp::kLegacyRequestFormat, kwp::kLegacyRequestTarget, kwp::kTesterAddress});
    else if ((s >= 0x10 && s <= 0x20) || s == 0x33)
        header = "\x44\x10\xF1";
    else if ((s == 0x31 || s == 0x32) && flashMode == flashIdle)
        header = "\x54\x10\xF1";
    else
        header = {static_cast<char>((packet.size() + 3) * 16 + 4), 0x10, static_cast<char>(0xF1)};
    message.outPacket = header + packet;
    message.outPacket += static_cast<char>(Checksum(message.outPacket));
    message.rawPacket = packet;
    serial_.flushInput();
    rx.inPkt.clear();
    // The input is flushed just before writing, so only this request's echo and reply are
    // collected.
    commOutStr(message.outPacket);
    if (s != kwp::kTransferData)
        logIt("> " + HexDump(message.outPacket));
}

void CommThread::waitForN(std::size_t n) {
    // While programming the limit would come from a setting nothing sets; 400 ms serves both.
    const bool complete = waitUntil(400, [this, n] { return rx.inPkt.size() >= n; });
    message.timedOut = !complete;
}

void CommThread::waitForEchoback() {
    const int flashMode = objBoschECU ? objBoschECU->ecuFlashMode : 0;
    waitForN(message.outPacket.size());
    if (message.timedOut) {
        logIt("*** timed out waiting for echoBack ecuFlashMode: " + std::to_string(flashMode));
        // A nonzero overrun count keeps the timeout from being reported as a lost cable or power.
        if (rx.overrun == 0) {
            logIt(">> lostCableOrPower, detected in WaitForEchoback--timedOut");
            statusNotify(ecuNoCableOrPower);
        }
    } else if (rx.overrun == 0) {
        // A mismatch is only logged and the exchange goes on; the comparison is skipped when
        // overrun bytes were counted.
        for (std::size_t i = 0; i < message.outPacket.size(); ++i) {
            if (rx.inPkt[i] != message.outPacket[i]) {
                logIt("*** Data Collision on K-Line at " + std::to_string(i + 1));
                break;
            }
        }
    }
    // Overrun bytes are taken as missing from the echo, so only the rest is dropped: 8 sent with 2
    // overrun removes 6, leaving reply bytes behind; min keeps the erase inside the buffer.
    const std::size_t echo =
        message.outPacket.size() - std::min<std::size_t>(rx.overrun, message.outPacket.size());
    rx.inPkt.erase(0, std::min(echo, rx.inPkt.size()));
    // Overrun is reset so the next request counts afresh.
    rx.overrun = 0;
}

void CommThread::waitForReply() {
    wide.location = "before getting first 2 of reply: " + HexDump(rx.inPkt);
    // Two bytes are awaited, though only the first decides how the length is found.
    waitForN(2);
    if (message.timedOut) {
        logIt("*** timedOut: " + wide.location);
        return;
    }
    const uint8_t first = byteAt(rx.inPkt, 0);
    const uint8_t request0 = message.rawPacket.empty() ? 0 : byteAt(message.rawPacket, 0);
    const uint8_t request1 = message.rawPacket.size() < 2 ? 0 : byteAt(message.rawPacket, 1);
    std::size_t total = 0;
    // For this format the size is not in the frame: it comes from the request's first two bytes,
    // e.g. request 01 0C expects 8 bytes in all.
    if (first == kwp::kLegacyReplyFormat) {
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
        // Otherwise the high nibble of the first byte gives the size less one: 0x54 means 5 + 1 =
        // 6 bytes.
        total = first / 16 + 1u;
    }
    // Zero means no rule matched, and under 5 bytes cannot hold 3 header bytes, data and a
    // checksum; either way the reply is treated as a timeout.
    if (total < 5) {
        msgBoxDebug("Unhandled packet format: " + Hex2(first), "CommServer");
        message.timedOut = true;
        return;
    }
    wide.location = "before waiting for the pkt tail";
    waitForN(total);
    if (message.timedOut) {
        logIt("*** died before receiving full reply, wanted " + std::to_string(total) + ", got " +
              HexDump(rx.inPkt));
        return;
    }
    logIt("< " + HexDump(rx.inPkt.substr(0, total)));
    // Drops the three header bytes and the trailing checksum.
    message.replyPacket = rx.inPkt.substr(3, total - 4);
    // Bytes beyond this reply stay buffered for the next wait.
    rx.inPkt.erase(0, total);
}

int CommThread::getResponseCode() const {
    if (message.replyPacket.empty())
        return 0;
    if (byteAt(message.replyPacket, 0) == kwp::kNegativeResponse)
        return byteAt(message.replyPacket, message.replyPacket.size() - 1);
    return -byteAt(message.replyPacket, 0);
}

bool CommThread::checkConnection() {
    // Returns rx.active as it stood and clears it, so each call covers the span since the last.
    const bool active = rx.active;
    rx.active = false;
    return active;
}

void CommThread::identifyVisteon() {
    // The explicit length keeps the zero byte in the request.
    const int status = sendCommand(Bytes("\x01\x00", 2));
    auto& id = wide.ECU_IdInfo;
    // Only a 6-byte reply is read as an identity: bytes 2 to 5 go into the part number, with
    // HexDump's trailing spaces trimmed.
    if (message.replyPacket.size() == 6) {
        id[0] = "Visteon Controller";
        std::string hex = HexDump(message.replyPacket.substr(2, 4));
        while (!hex.empty() && hex.back() == ' ')
            hex.pop_back();
        id[1] = "PVM-100 (" + hex + ")";
        id[2] = "Ravine Motorcycle";
    } else if (!message.replyPacket.empty()) {
        msgBoxDebug("Got response with improper ID info\n" + HexDump(message.replyPacket) +
                        "\nleftOver: " + HexDump(rx.inPkt),
                    " Error in CommServer");
        id[0] = "Visteon???";
        id[1] = "PID Reply " + HexDump(message.replyPacket);
    }
    // A timed-out exchange with no echo is reported as the run switch off; any other outcome, a
    // malformed ID reply included, lets sampling start.
    if (status == statusNoEcho && message.timedOut) {
        checkClientGone();
        statusNotify(ecuRunSwitchOff);
    } else {
        statusNotify(ecuCommOK);
        tmrSampleRate->setEnabled(true);
    }
}

} // namespace eculink
