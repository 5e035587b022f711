// SPDX-License-Identifier: GPL-3.0-or-later
#include "comm_thread.h"

#include <algorithm>

namespace eculink {

// Closes any port still open so the open below always starts from a closed handle. Only the first
// call in the server's life waits for the port to wake. When the open fails, the port stays closed
// and nothing further is set up.
void CommThread::openCommPort() {
    if (serial_.isOpen())
        serial_.close();
    if (!firstOpenDone)
        awaitPortWake();
    if (!serial_.open(numPort)) {
        // The missing echo reports the failure to the client.
        logEvent("** OpenCommPort failed for port " + std::to_string(numPort));
        return;
    }
    // Tick in ms at which the port last opened successfully.
    timePortOpened = clock_.tickMs();
    // Drops bytes that were already queued before this session began.
    serial_.flushInput();
    clearAbortOnError();
    // Succeeds only while the port is open; a failure is shown as a diagnostic and the open still
    // goes on.
    if (!maskNoiseEvents())
        msgBoxDebug("Serial noise event masking failed!", " Error in CommServer");
    // The port opens at 9600 baud and is moved to 10400 here; the result is not checked.
    overrideBaudrate(10400);
}

// Sets firstOpenDone before the check, so even a timed-out wait is never repeated. A port that is
// ready returns at once and logs nothing. Otherwise the event loop is pumped for up to
// kLaptopWakeMs and stops as soon as portReady turns true. The result is only logged, and
// openCommPort tries the open either way.
void CommThread::awaitPortWake() {
    // A USB adapter is ready once its device node is there; one just plugged in is given as
    // long as a laptop port takes to wake, once in the life of the server.
    firstOpenDone = true;
    if (serial_.portReady(numPort))
        return;
    const int64_t started = clock_.monotonicNs();
    const bool ready = waitUntil(kLaptopWakeMs, [this] { return serial_.portReady(numPort); });
    logIt("Completed " + std::to_string((clock_.monotonicNs() - started) / kNsPerMs) +
          " mS delay for laptop serial port open, port ready=" + VbBool(ready));
}

// Returns false without touching rx when the port is closed. Otherwise it returns what setBaudRate
// reported.
bool CommThread::overrideBaudrate(int baud) {
    if (!serial_.isOpen()) {
        msgBoxDebug("[OverrideBaudrate] Couldn't get CommState! hComms = 0; portOpen=" +
                        VbBool(false),
                    " Error in CommServer");
        return false;
    }
    const bool set = serial_.setBaudRate(baud);
    // The baud > 0 guard keeps a zero or negative rate from dividing; rx.byteNs is the time one
    // byte takes on the line, in nanoseconds.
    if (set && baud > 0)
        rx.byteNs = ReceiveState::kBitsPerByte * 1'000'000'000 / baud;
    const int actual = serial_.baudRate();
    // baudRate() returns 0 when the driver's rate is unknown, so a mismatch is logged only when
    // the driver reports a real, different rate.
    if (set && actual != 0 && actual != baud)
        logEvent("** OverrideBaudrate asked for " + std::to_string(baud) +
                 " baud, driver reports " + std::to_string(actual));
    return set;
}

// The serial layer never aborts a port on a line error, so there is nothing to clear.
void CommThread::clearAbortOnError() {}

// Handshake-line changes are counted by the port, never reported as receive activity.
bool CommThread::maskNoiseEvents() {
    return serial_.isOpen();
}

bool CommThread::isModemPort(int n) {
    return serial_.isModemPort(n);
}

// Empty output is never passed to the port; the write's result is ignored.
void CommThread::commOutStr(const Bytes& outStr) {
    if (outStr.empty())
        return;
    serial_.write(outStr);
}

// Reads only when bytes are waiting, so an idle line returns an empty Bytes without a read.
Bytes CommThread::commInStr() {
    if (serial_.bytesWaiting() == 0)
        return {};
    return serial_.readAll();
}

// These go to the event ring only, and only in debug mode, never to the trace.
void CommThread::logCommError(const std::string& text) {
    if (mbDebugMode)
        trace.recordEvent("** " + text);
}

void CommThread::readIntoInPkt() {
    rx.inPkt += commInStr();
}

// Received data normally accumulates in rx.inPkt. In break mode it is read, hex-logged, counted in
// breakModeBytes and thrown away instead.
void CommThread::onSerialEvent(SerialEvent event, int code) {
    switch (event) {
    case SerialEvent::Received:
        rx.gotRxEvent = true;
        rx.active = true;
        if (rx.breakMode) {
            const Bytes raw = serial_.readAll();
            logIt("[BreakMode] Raw input event: " + HexDump(raw));
            // Discards anything that arrived after readAll, so none of the break-mode input
            // reaches inPkt later.
            serial_.flushInput();
            rx.breakModeReceipt = true;
            rx.breakModeBytes += raw.size();
        } else {
            readIntoInPkt();
        }
        break;
    case SerialEvent::Send:
    case SerialEvent::DsrChange:
        break;
    // These line changes are only counted.
    case SerialEvent::CtsChange:
    case SerialEvent::CarrierChange:
    case SerialEvent::Ring:
        ++rx.lineEventCount;
        break;
    case SerialEvent::EndOfFile:
        logCommError("EOF character found in input stream!");
        break;
    case SerialEvent::Break:
        logCommError("A BREAK was received!");
        rx.breakReceived = true;
        // Input around a BREAK is discarded, as it is after a framing error below.
        serial_.flushInput();
        break;
    case SerialEvent::FramingError:
        logCommError("A Framing Error occurred!");
        serial_.flushInput();
        break;
    case SerialEvent::Overrun:
        rx.overrunFlag = true;
        logIt("** Data Lost due to port overrun!  inCount=" +
              std::to_string(serial_.bytesWaiting()));
        ++rx.overrun;
        // Adds the single byte 0x77 to inPkt, after counting the overrun.
        rx.inPkt += '\x77';
        break;
    case SerialEvent::ReceiveOverflow:
        logCommError("The Receive buffer overflowed!");
        break;
    case SerialEvent::ParityError:
        logCommError("A Parity Error was detected!");
        break;
    case SerialEvent::TransmitFull:
        logCommError("The Transmit buffer was full!");
        break;
    case SerialEvent::SettingsError:
        logCommError("Error occurred retrieving the DCB!");
        break;
    case SerialEvent::Unknown:
        logCommError("Unknown Event: " + HexNumber(static_cast<uint32_t>(code)));
        break;
    case SerialEvent::PortLost:
        // Told now, not only when the next echo is missed; the next wake-up opens it again.
        logIt(">> lostCableOrPower, the port went away");
        statusNotify(ecuNoCableOrPower);
        break;
    }
}

namespace {

// A wait of 1 ms would end anywhere within the current tick: it lasts 2.
int WaitedMs(int ms) {
    // Negative waits clamp to 0. For example, 1 becomes 2, 5 stays 5 and -3 becomes 0.
    return ms == 1 ? 2 : std::max(ms, 0);
}

} // namespace

// With no time to wait, the condition is checked once and nothing is pumped. Otherwise loop events
// are delivered until the deadline or until done holds, and done is asked again for the answer.
// For example, waitUntil(1, f) pumps for up to 2 ms.
bool CommThread::waitUntil(int ms, const std::function<bool()>& done) {
    if (ms <= 0)
        return done();
    clock_.pumpUntil(clock_.monotonicNs() + WaitedMs(ms) * kNsPerMs, done);
    return done();
}

// Pumps the event loop for the full time, so serial and timer events are still handled, unlike
// sleepMs.
void CommThread::waitFor(int ms) {
    waitUntil(ms, [] { return false; });
}

// Only adds to a pending pause; the next waitBeforeRequest spends it.
void CommThread::pauseBeforeRequest(int ms) {
    message.pauseMs += WaitedMs(ms);
}

void CommThread::waitBeforeRequest(int p3Ms) {
    // For example, a pending 3 ms plus p3Ms 1 (counted as 2) gives a 5 ms wait. The pending pause
    // is zeroed before the wait, so pauses added during it go to the following request.
    const int pause = message.pauseMs + WaitedMs(p3Ms);
    message.pauseMs = 0;
    waitFor(pause);
}

void CommThread::waitForOK(int ms) {
    // Matches "OK" anywhere in inPkt, so inPkt must be cleared first or an old reply ends the wait
    // at once.
    waitUntil(ms, [this] { return rx.inPkt.find("OK") != Bytes::npos; });
}

// Uses sleepUntil, which the virtual clock runs without loop events; zero or negative does
// nothing.
void CommThread::sleepMs(int ms) {
    if (ms > 0)
        clock_.sleepUntil(clock_.monotonicNs() + ms * kNsPerMs);
}

// Checks port indices 0 to size-1 in turn. A port is rejected when it fails to open, takes longer
// than kLaptopWakeMs to open, is a modem port, or answers "OK" to "AT". The scan runs at normal
// priority, and real-time priority is restored afterwards.
void CommThread::findAvailablePorts(std::vector<bool>& portOK) {
    host_.setRealtimePriority(false);
    logIt("--- checking available serial Ports, @9600 baud (+allPropertyInit) ---");
    for (std::size_t n = 0; n < portOK.size(); ++n) {
        const std::string port = std::to_string(n);
        portOK[n] = true;
        const uint32_t opening = clock_.tickMs();
        if (!serial_.open(static_cast<int>(n))) {
            portOK[n] = false;
            continue;
        }
        serial_.flushInput();
        clearAbortOnError();
        const uint32_t openTime = clock_.tickMs() - opening;
        logIt("--- port " + port + " appears OK, openTime=" + std::to_string(openTime) +
              "; Checking for Modem...");
        if (openTime > kLaptopWakeMs) {
            logIt("--- port " + port + " eliminated, due to openTime > 1600 mS (max laptopWake)");
            portOK[n] = false;
        } else if (isModemPort(static_cast<int>(n))) {
            logIt("--- port " + port + " eliminated, due to ConfigType=6");
            portOK[n] = false;
        } else {
            // Cleared so a reply from an earlier port cannot match; received events fill inPkt
            // during waitForOK.
            rx.inPkt.clear();
            const uint32_t asked = clock_.tickMs();
            commOutStr("AT\r");
            waitForOK(500);
            const uint32_t ackTime = clock_.tickMs() - asked;
            if (rx.inPkt.find("OK") != Bytes::npos) {
                portOK[n] = false;
                logIt("--- port " + port + " eliminated; ackTime: " + std::to_string(ackTime) +
                      "; reply=" + HexDump(rx.inPkt));
            } else {
                logIt("--- port " + port + " is fine (not a Modem); maxWait: " +
                      std::to_string(ackTime) + "; reply=" + HexDump(rx.inPkt));
            }
        }
        // Every port that opened is closed again, whatever the verdict.
        serial_.close();
    }
    host_.setRealtimePriority(true);
    checkClientGone();
}

} // namespace eculink
