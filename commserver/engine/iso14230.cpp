#include "cls_ecu2000.h"
#include "comm_thread.h"

namespace eculink {

namespace {

uint8_t byteAt(const Bytes& bytes, std::size_t i) {
    return static_cast<uint8_t>(bytes.at(i));
}

uint8_t checksum(const Bytes& bytes) {
    unsigned sum = 0;
    for (char c : bytes)
        sum += static_cast<uint8_t>(c);
    return static_cast<uint8_t>(sum & 0xFF);
}

} // namespace

void CommThread::PresetTimingParams() {
    p2Max = 16;
    p3Max = 10;
    gRepeatDelay = 40;
    gLongWait = 400;
}

int16_t CommThread::GetIsoResponseCode() const {
    if (!replyPacket.empty() && byteAt(replyPacket, 0) == 0x7F)
        return replyPacket.size() < 3 ? 1 : byteAt(replyPacket, 2);
    return replyPacket.empty() ? 0 : static_cast<int16_t>(-byteAt(replyPacket, 0));
}

int CommThread::IsoStatus(int code) const {
    if (code < 0)
        return statusPositive;
    return kwp.RetryList.find(static_cast<char>(code)) != Bytes::npos ? statusWorking
                                                                      : statusNegative;
}

int CommThread::IsoSendCommand(const Bytes& packet) {
    try {
        wide.location = "entered IsoSendCommand";
        weTimedOut = false;
        int lastCode = 0;
        int timeOuts = 0;
        int status = statusWorking;
        const bool startOrTransfer =
            packet == kwp.StartCommunication || (!packet.empty() && packet[0] == 0x36);
        do {
            bool echoGood = true;
            if (lastCode == 0x78) {
                gLongWait = static_cast<int16_t>(p3Max * 250);
            } else {
                if (lastCode != 0)
                    WaitFor(gRepeatDelay * 5);
                gLongWait = static_cast<int16_t>(p2Max * 25);
                wide.location = "about to do IsoSend2kPacket";
                IsoSend2kPacket(packet);
                wide.location = "about to do IsoWaitForFeedback";
                echoGood = IsoWaitForEchoBack();
            }
            if (!echoGood) {
                StatusNotify(ecuNoCableOrPower);
                LogIt("%% No echoBack in IsoSendCommand, bailing with TimedOut status");
                status = statusNoEcho;
            } else {
                wide.location = "about to do IsoWaitForReply";
                if (IsoWaitForReply()) {
                    wide.location = "about to do GetIsoResponseCode";
                    lastCode = GetIsoResponseCode();
                    wide.location = "got IsoResponseCode: " + std::to_string(lastCode) +
                                    "; getting IsoStatus...";
                    status = IsoStatus(lastCode);
                } else {
                    if (wide.gWeberRunning || wide.gKokusanRunning) {
                        LogIt("%% [IsoSendCommand] About to send NoComms, after Req: " +
                              HexDump(packet) + "; partialInput=" + HexDump(inPkt));
                        StatusNotify(ecuNoComm);
                    }
                    lastCode = 0;
                    if (startOrTransfer) {
                        status = statusNoEcho;
                    } else {
                        ++timeOuts;
                        status = statusWorking;
                    }
                    wide.location = "in WeTimedOut, status=" + std::to_string(status);
                    LogIt("%% Timed out waiting for ECU reply; status set to: " +
                          std::to_string(status));
                }
            }
            iOverrun = 0;
            overrunFlag = false;
            if (wide.gFlashAbort && status == statusWorking)
                status = statusNegative;
            LogIt("%% statusCheck at end of loop = " + std::to_string(status) +
                  " (0=Working forces retry)");
        } while (status == statusWorking && timeOuts < 3);
        if (status == statusWorking) {
            LogIt("## Aborting after 3 retries in IsoSendCommand");
            return statusNegative;
        }
        return status;
    } catch (const std::exception& error) {
        MsgBoxDebug(std::string("Blew up in IsoSendCommand\nerrDescription was ") + error.what() +
                        "\n@location = " + wide.location,
                    " Error in CommServer");
        return statusNegative;
    }
}

void CommThread::IsoSend2kPacket(const Bytes& packet) {
    const bool start = packet == kwp.StartCommunication;
    if (!start)
        WaitFor(p3Min / 2 + 1);
    rawPacket = packet;
    replyPacket.clear();

    const auto sid = packet.empty() ? uint8_t{0} : byteAt(packet, 0);
    const bool transfer = sid == 0x36;
    if (start) {
        outPacket = {static_cast<char>(0x81), static_cast<char>(kwp.targetAddress),
                     static_cast<char>(0xF1)};
        outPacket += packet;
    } else if (transfer) {
        outPacket = {0, static_cast<char>(dataPacket.size() + 1), 0x36};
        outPacket += dataPacket;
    } else if (packet.size() >= 2 && sid == 0x31 && byteAt(packet, 1) == 0x01) {
        outPacket = {0x0C,
                     0x31,
                     0x01,
                     static_cast<char>(segFirstPage),
                     0,
                     0,
                     static_cast<char>(segLastPage),
                     static_cast<char>(0xFF),
                     static_cast<char>(0xFF)};
        outPacket += Be32(segCRC32);
    } else if (sid == 0x37 && ecuDevice == ecuKokusan) {
        outPacket = {0x05, 0x37};
        outPacket += Be32(static_cast<uint32_t>(ecuChecksum));
    } else {
        outPacket = {static_cast<char>(packet.size() & 0x3F)};
        outPacket += packet;
    }
    outPacket += static_cast<char>(checksum(outPacket));

    if (!serial_.isOpen())
        return;
    serial_.flushInput();
    inPkt.clear();
    fastSend = !start;
    if (transfer)
        LogIt("> (dataPacket " + std::to_string(++sentDataPackets) + " out)");
    else
        LogIt(std::string(">> startSending") + (fastSend ? "F" : "S") + ": " + HexDump(outPacket));
    if (fastSend) {
        CommOutStr(outPacket);
    } else {
        // The tester keeps at least 6 ms between bytes until the ECU has agreed on timing.
        for (char byte : outPacket) {
            CommOutStr(Bytes(1, byte));
            WaitFor(6);
        }
    }
    clock_.processPending();
}

void CommThread::IsoWaitForN(std::size_t n) {
    // Wakes on every receive event: a reply is handed on as soon as its last byte is in.
    const bool complete = WaitUntil(gLongWait, [this, n] { return inPkt.size() >= n; });
    weTimedOut = !complete;
    if (weTimedOut)
        LogIt("%% WeTimedOut set in IsoWaitForN, with TO=" + std::to_string(gLongWait) +
              " mS; wanted=" + std::to_string(n) + "; inPkt=" + HexDump(inPkt));
}

bool CommThread::IsoWaitForEchoBack() {
    const int flashMode = objBoschECU ? objBoschECU->ecuFlashMode : 0;
    IsoWaitForN(outPacket.size());
    if (weTimedOut) {
        LogIt("*** timed out waiting for echoBack of: " + HexDump(outPacket) +
              " ecuFlashMode: " + std::to_string(flashMode));
        if (iOverrun == 0) {
            LogIt(">> lostCableOrPower, detected in isoWaitForEchoback--timeOut");
            StatusNotify(ecuNoCableOrPower);
        }
        iOverrun = 0;
        return false;
    }
    LogIt("< echoedBack: " + HexDump(inPkt) + " ecuFlashMode: " + std::to_string(flashMode));
    if (lastEcuStatus == ecuNoCableOrPower)
        StatusNotify(ecuCableDetected);
    bool same = true;
    if (iOverrun > 0) {
        LogIt("@@ iOverrun=" + std::to_string(iOverrun) + ", recovered successfully");
    } else {
        for (std::size_t i = 0; i < outPacket.size(); ++i) {
            if (inPkt[i] != outPacket[i]) {
                MsgBoxDebug("Data Collision on K-Line at " + std::to_string(i + 1) + "!\nout was " +
                                HexDump(outPacket) + "\nin was " + HexDump(inPkt),
                            "Transmission Error");
                same = false;
                break;
            }
        }
    }
    const std::size_t echo = outPacket.size() - std::min<std::size_t>(iOverrun, outPacket.size());
    inPkt.erase(0, std::min(echo, inPkt.size()));
    return same;
}

bool CommThread::IsoWaitForReply() {
    wide.location = "on entry";
    IsoWaitForN(2);
    if (weTimedOut)
        return false;
    wide.location = "parsing packet format: " + HexDump(inPkt);
    const uint8_t format = byteAt(inPkt, 0);
    std::size_t total = 0;
    if (format == 0) {
        total = byteAt(inPkt, 1) + 3u;
    } else if (format <= 64) {
        total = format + 2u;
    } else {
        total = (format % 64) + 4u;
        if (format % 64 == 0) {
            wide.location = "waiting for extended header info";
            IsoWaitForN(4);
            if (weTimedOut)
                return false;
            total = byteAt(inPkt, 3) + 5u;
        }
    }
    wide.location = "waiting for remainder of packet";
    IsoWaitForN(total);
    if (weTimedOut) {
        LogIt("*** died before receiving full reply, wanted " + std::to_string(total) + ", got " +
              HexDump(inPkt));
        return false;
    }
    const std::size_t first = format == 0x80 ? 5 : (format == 0 ? 3 : (format <= 64 ? 2 : 4));
    wide.location = "stripping head and tail: " + HexDump(inPkt) +
                    "; first=" + std::to_string(first) + "; length=" + std::to_string(total);
    const Bytes message = inPkt.substr(0, total);
    inPkt.erase(0, total);
    // A corrupted reply must never reach the client: it counts as no reply at all.
    if (checksum(message.substr(0, total - 1)) != byteAt(message, total - 1)) {
        LogIt("*** reply checksum wrong, treated as no reply: " + HexDump(message));
        weTimedOut = true;
        return false;
    }
    replyPacket = message.substr(first - 1, total - first);
    LogIt("<< Reply: " + HexDump(replyPacket));
    if (!inPkt.empty())
        LogIt("<< Leftover: " + HexDump(inPkt));
    return true;
}

void CommThread::DoFastInit() {
    tmrWatchDog->setEnabled(false);
    serial_.flushInput();
    inPkt.clear();
    fastSend = false;
    LogIt("[DoFastInit] about to force baudrate to 10.4 kB");
    OverrideBaudrate(10400);
    LogIt("[DoFastInit] baudrate reset; starting extra 300 mS KeySpan USB delay...");
    WaitFor(300);
    LogIt("[DoFastInit] Starting Break sequence (wakeUp): wait5 (sync), break25, wait25; then "
          "StartComms...");
    // Deadlines on one time line: a late wake-up shortens the next phase instead of
    // stretching the whole pattern.
    const int64_t t0 = clock_.monotonicNs();
    BreakMode = true;
    clock_.sleepUntil(t0 + 5 * kNsPerMs);
    const int64_t t1 = clock_.monotonicNs();
    serial_.setBreak(true);
    clock_.sleepUntil(t1 + 25 * kNsPerMs);
    const int64_t t2 = clock_.monotonicNs();
    serial_.setBreak(false);
    clock_.sleepUntil(t1 + 50 * kNsPerMs);
    const int64_t t3 = clock_.monotonicNs();
    BreakMode = false;
    lastFastInitPhasesNs = {t1 - t0, t2 - t1, t3 - t2};
    LogIt("[DoFastInit] Break sequence (" + std::to_string((t1 - t0) / kNsPerMs) + ":" +
          std::to_string((t2 - t1) / kNsPerMs) + "/" + std::to_string((t3 - t2) / kNsPerMs) +
          ") complete, StartComms should be immediate");
    tmrWatchDog->setEnabled(true);
}

} // namespace eculink
