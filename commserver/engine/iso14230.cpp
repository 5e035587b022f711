// SPDX-License-Identifier: GPL-3.0-or-later
#include "cls_ecu2000.h"
#include "comm_thread.h"
#include "kline_frame.h"
#include "kwp_ids.h"

namespace eculink {

namespace {

// The negative codes a request is repeated for: busy, routine not complete, reply pending.
const Bytes kRetryCodes =
    MakeBytes({kwp::kBusyRepeatRequest, kwp::kRoutineNotComplete, kwp::kResponsePending});

// StartCommunication goes out alone and slowly, before the controller has agreed on timing.
bool isStartCommunication(const Bytes& packet) {
    return packet.size() == 1 && static_cast<uint8_t>(packet[0]) == kwp::kStartCommunication;
}

} // namespace

void CommThread::presetTimingParams() {
    timing.p2Max = 16;
    timing.p3Max = 10;
    timing.repeatDelay = 40;
    timing.longWait = 400;
}

Exchange CommThread::isoSendCommand(const Bytes& packet) {
    try {
        wide.location = "entered IsoSendCommand";
        message.timedOut = false;
        int lastCode = 0;
        int timeOuts = 0;
        ExchangeStatus status = statusWorking;
        const bool startOrTransfer =
            isStartCommunication(packet) || (!packet.empty() && packet[0] == kwp::kTransferData);
        do {
            bool echoGood = true;
            if (lastCode == kwp::kResponsePending) {
                timing.longWait = static_cast<int16_t>(timing.p3Max * 250);
            } else {
                if (lastCode != 0)
                    waitFor(timing.repeatDelay * 5);
                timing.longWait = static_cast<int16_t>(timing.p2Max * 25);
                wide.location = "about to do IsoSend2kPacket";
                isoSend2kPacket(packet);
                wide.location = "about to do IsoWaitForFeedback";
                echoGood = isoWaitForEchoBack();
            }
            if (!echoGood) {
                statusNotify(ecuNoCableOrPower);
                logIt("%% No echoBack in IsoSendCommand, bailing with TimedOut status");
                status = statusNoEcho;
            } else {
                wide.location = "about to do IsoWaitForReply";
                if (isoWaitForReply()) {
                    wide.location = "about to do GetIsoResponseCode";
                    lastCode = ResponseCode(message.replyPacket);
                    wide.location = "got IsoResponseCode; getting IsoStatus...";
                    status = StatusOfCode(lastCode, kRetryCodes);
                } else {
                    if (wide.gWeberRunning || wide.gKokusanRunning) {
                        logIt("%% [IsoSendCommand] About to send NoComms, after Req: " +
                              HexDump(packet) + "; partialInput=" + HexDump(rx.inPkt));
                        statusNotify(ecuNoComm);
                    }
                    lastCode = 0;
                    if (startOrTransfer) {
                        status = statusNoEcho;
                    } else {
                        ++timeOuts;
                        status = statusWorking;
                    }
                    wide.location = "in WeTimedOut, status=" + std::to_string(status);
                    logIt("%% Timed out waiting for ECU reply; status set to: " +
                          std::to_string(status));
                }
            }
            rx.overrun = 0;
            rx.overrunFlag = false;
            if (wide.gFlashAbort && status == statusWorking)
                status = statusNegative;
            if (tracing())
                logIt("%% statusCheck at end of loop = " + std::to_string(status) +
                      " (0=Working forces retry)");
        } while (status == statusWorking && timeOuts < 3);
        if (status == statusWorking) {
            logIt("## Aborting after 3 retries in IsoSendCommand");
            status = statusNegative;
        }
        return {status, message.replyPacket, message.timedOut};
    } catch (const std::exception& error) {
        msgBoxDebug(std::string("Blew up in IsoSendCommand\nerrDescription was ") + error.what() +
                        "\n@location = " + wide.location,
                    " Error in CommServer");
        return {statusNegative, message.replyPacket, message.timedOut};
    }
}

void CommThread::isoSend2kPacket(const Bytes& packet) {
    const bool start = isStartCommunication(packet);
    waitBeforeRequest(start ? 0 : timing.p3Min / 2 + 1);
    message.rawPacket = packet;
    message.replyPacket.clear();
    message.outPacket = BuildRequest(packet, targetAddress());

    if (!serial_.isOpen())
        return;
    serial_.flushInput();
    rx.inPkt.clear();
    message.fastSend = !start;
    if (!packet.empty() && packet[0] == kwp::kTransferData)
        logIt("> (dataPacket " + std::to_string(++message.sentDataPackets) + " out)");
    else if (tracing())
        logIt(std::string(">> startSending") + (message.fastSend ? "F" : "S") + ": " +
              HexDump(message.outPacket));
    if (message.fastSend) {
        commOutStr(message.outPacket);
    } else {
        // The tester keeps at least 6 ms between bytes until the ECU has agreed on timing.
        for (char byte : message.outPacket) {
            commOutStr(Bytes(1, byte));
            waitFor(6);
        }
    }
    message.echoDueNs =
        clock_.monotonicNs() + static_cast<int64_t>(message.outPacket.size()) * rx.byteNs;
    clock_.processPending();
}

void CommThread::isoWaitForN(std::size_t n) {
    // Bytes under way come at the line's pace, so the wait sleeps through the time the
    // missing ones take and reads them in one go: one wake-up for the echo, one for the rest
    // of a reply, instead of one for every byte. Only a line slower than that wakes per byte.
    const int64_t deadline = clock_.monotonicNs() + timing.longWait * kNsPerMs;
    const auto complete = [this, n] { return rx.inPkt.size() >= n; };
    while (!complete()) {
        const int64_t now = clock_.monotonicNs();
        if (now >= deadline)
            break;
        const std::size_t missing = n - rx.inPkt.size();
        // Only bytes under way (the echo of the request just sent, a reply begun) come at
        // the line's pace; before a reply starts the wait wakes on its first byte.
        const bool underWay = !rx.inPkt.empty() || now < message.echoDueNs;
        if (underWay) {
            // A byte reaches the port a little after its wire time (an adapter's latency
            // timer, the other end's own wake-up). The echo's nap allows a byte time for
            // that, so its last byte is read in the same wake-up: the reply cannot begin
            // before P2min anyway. A reply is read the moment its last byte is due.
            const int64_t spare = now < message.echoDueNs ? rx.byteNs : 0;
            const int64_t lastByteDue =
                std::max(now + static_cast<int64_t>(missing) * rx.byteNs, message.echoDueNs) +
                spare;
            clock_.napUntil(std::min(deadline, lastByteDue));
            clock_.processPending();
            if (n - rx.inPkt.size() < missing)
                continue;
        }
        // A stalled line: woken by the next byte as it comes in.
        clock_.pumpUntil(deadline, [this, missing, n] {
            return rx.inPkt.size() >= n || n - rx.inPkt.size() < missing;
        });
    }
    message.timedOut = !complete();
    if (message.timedOut)
        logIt("%% WeTimedOut set in IsoWaitForN, with TO=" + std::to_string(timing.longWait) +
              " mS; wanted=" + std::to_string(n) + "; inPkt=" + HexDump(rx.inPkt));
}

bool CommThread::isoWaitForEchoBack() {
    const int flashMode = objBoschECU ? objBoschECU->ecuFlashMode : 0;
    isoWaitForN(message.outPacket.size());
    if (message.timedOut) {
        logIt("*** timed out waiting for echoBack of: " + HexDump(message.outPacket) +
              " ecuFlashMode: " + std::to_string(flashMode));
        if (rx.overrun == 0) {
            logIt(">> lostCableOrPower, detected in isoWaitForEchoback--timeOut");
            statusNotify(ecuNoCableOrPower);
        }
        rx.overrun = 0;
        return false;
    }
    if (tracing())
        logIt("< echoedBack: " + HexDump(rx.inPkt) + " ecuFlashMode: " + std::to_string(flashMode));
    if (session.lastStatus == ecuNoCableOrPower)
        statusNotify(ecuCableDetected);
    bool same = true;
    if (rx.overrun > 0) {
        logIt("@@ iOverrun=" + std::to_string(rx.overrun) + ", recovered successfully");
    } else if (const auto at = EchoCollision(message.outPacket, rx.inPkt)) {
        msgBoxDebug("Data Collision on K-Line at " + std::to_string(*at + 1) + "!\nout was " +
                        HexDump(message.outPacket) + "\nin was " + HexDump(rx.inPkt),
                    "Transmission Error");
        same = false;
    }
    // The echo is in: from here the line is quiet until the reply begins.
    message.echoDueNs = 0;
    const std::size_t echo =
        message.outPacket.size() - std::min<std::size_t>(rx.overrun, message.outPacket.size());
    rx.inPkt.erase(0, std::min(echo, rx.inPkt.size()));
    return same;
}

bool CommThread::isoWaitForReply() {
    wide.location = "on entry";
    // The format byte mostly holds the length: the rest of the reply is waited for at once.
    isoWaitForN(1);
    if (message.timedOut)
        return false;
    wide.location = "parsing packet format";
    if (ExpectedLength(rx.inPkt) == 0) {
        wide.location = "waiting for extended header info";
        isoWaitForN(4);
        if (message.timedOut)
            return false;
    }
    const std::size_t total = ExpectedLength(rx.inPkt);
    wide.location = "waiting for remainder of packet";
    isoWaitForN(total);
    if (message.timedOut) {
        logIt("*** died before receiving full reply, wanted " + std::to_string(total) + ", got " +
              HexDump(rx.inPkt));
        return false;
    }
    const Bytes received = rx.inPkt.substr(0, total);
    rx.inPkt.erase(0, total);
    const auto frame = ParseFrame(received);
    // A corrupted reply must never reach the client: it counts as no reply at all.
    if (!frame) {
        logIt("*** reply checksum wrong, treated as no reply: " + HexDump(received));
        message.timedOut = true;
        return false;
    }
    message.replyPacket = frame->data;
    if (tracing())
        logIt("<< Reply: " + HexDump(message.replyPacket));
    if (!rx.inPkt.empty() && tracing())
        logIt("<< Leftover: " + HexDump(rx.inPkt));
    return true;
}

void CommThread::doFastInit() {
    // A port that went away (a pulled adapter) is looked for again at every wake-up.
    if (!serial_.isOpen())
        openCommPort();
    tmrWatchDog->setEnabled(false);
    serial_.flushInput();
    rx.inPkt.clear();
    message.fastSend = false;
    logIt("[DoFastInit] about to force baudrate to 10.4 kB");
    overrideBaudrate(10400);
    logIt("[DoFastInit] baudrate reset; starting extra 300 mS KeySpan USB delay...");
    waitFor(300);
    logIt("[DoFastInit] Starting Break sequence (wakeUp): wait5 (sync), break25, wait25; then "
          "StartComms...");
    // Deadlines on one time line: a late wake-up shortens the next phase instead of
    // stretching the whole pattern.
    const int64_t t0 = clock_.monotonicNs();
    rx.breakMode = true;
    clock_.sleepUntil(t0 + 5 * kNsPerMs);
    const int64_t t1 = clock_.monotonicNs();
    serial_.setBreak(true);
    clock_.sleepUntil(t1 + 25 * kNsPerMs);
    const int64_t t2 = clock_.monotonicNs();
    serial_.setBreak(false);
    clock_.sleepUntil(t1 + 50 * kNsPerMs);
    const int64_t t3 = clock_.monotonicNs();
    rx.breakMode = false;
    lastFastInitPhasesNs = {t1 - t0, t2 - t1, t3 - t2};
    logIt("[DoFastInit] Break sequence (" + std::to_string((t1 - t0) / kNsPerMs) + ":" +
          std::to_string((t2 - t1) / kNsPerMs) + "/" + std::to_string((t3 - t2) / kNsPerMs) +
          ") complete, StartComms should be immediate");
    tmrWatchDog->setEnabled(true);
}

} // namespace eculink
