// SPDX-License-Identifier: GPL-3.0-or-later
#include "cls_ecu2000.h"
#include "comm_thread.h"

#include <string_view>

namespace eculink {

namespace {

// The cable-detect packet: the K-line echoes it while cable and ECU power are there.
constexpr std::string_view kCableDetect = "123456789.1234567";
// Used twice: as the limit of the echo test and as the quiet span a Visteon request waits out
// after the cable-detect burst.
constexpr int kEchoTestMs = 50;

} // namespace

// Reports a status to the client and records it in session.lastStatus; every early return leaves
// lastStatus as it was.
void CommThread::statusNotify(ecuStatus status) {
    // Repeats of NoComm or CommOK are dropped; other statuses are sent again even when unchanged.
    if ((status == ecuNoComm || status == ecuCommOK) && status == session.lastStatus)
        return;
    // NoComm after NoCableOrPower would hide the more specific cause, so it is swallowed.
    if (status == ecuNoComm && session.lastStatus == ecuNoCableOrPower)
        return;
    // Once the link is lost the buffered data frames are dropped.
    if (status == ecuNoCableOrPower || status == ecuNoComm)
        dataFrames.clear();
    // WrongECU is only reported while a Weber or Kokusan engine runs, and never after Finished.
    if (status == ecuWrongECU) {
        if (!wide.gWeberRunning && !wide.gKokusanRunning) {
            logIt("** skipping Client notification of WrongECU, because dataEngine isn't running");
            return;
        }
        if (session.lastStatus == ecuFinished)
            return;
    }
    if (objBoschECU)
        objBoschECU->RaiseCommStatus(status);
    session.lastStatus = status;
    logIt("** Notify Client, status -> " + std::to_string(status) + " = " + StatusName(status));
}

// Brings the link up from scratch: it resets client-facing state and timers, then shuts the port,
// reports a wrong cable, hands over to a family engine, or runs the echo test and starts the
// device's own sequence. Each path but the family engine enables the watchdog, whose tick calls
// back here when no activity is seen.
void CommThread::do5BaudInit() {
    // A clear asked for on a link that has gone is not carried out later, unasked, on the
    // next one: the client hears it failed.
    if (requests.clearPending) {
        requests.clearPending = false;
        if (objBoschECU)
            objBoschECU->RaiseFaultsCleared(false);
    }
    wide.gWeberRunning = false;
    wide.gKokusanRunning = false;
    // A controller that starts again (or a link that ends) is out of base-timing mode; the
    // client sets it again once connected.
    wide.BaseTimingMode = false;
    mbTimingMode = false;
    tmrWatchDog->setEnabled(false);
    tmrSampleRate->setEnabled(false);
    session.activitySeen = false;
    if (objBoschECU)
        objBoschECU->ResetIdInfo();
    checkClientGone();

    // A negative port number asks for the port to be closed; the watchdog stays on, so a later
    // tick runs this again.
    if (numPort < 0) {
        logIt("++ Shutting down CommPort (by request), in Do5BaudInit");
        if (serial_.isOpen())
            serial_.close();
        statusNotify(ecuCommLost);
        tmrWatchDog->setEnabled(true);
        return;
    }

    if (mbDebugMode)
        trace.dumpCommDrops();
    trace.recordEvent("Opening comm port...");
    openCommPort();

    // Both tests run, each restoring RTS and DTR; either one matching means a wrong cable.
    const bool ficht = fichtCableTest();
    const bool smart = smartCableTest();
    if (ficht || smart) {
        tmrWatchDog->setEnabled(true);
        statusNotify(ecuWrongCable);
        return;
    }

    // A device family with its own engine takes over the rest of the startup.
    if (FamilyEngine* engine = family()) {
        engine->startup();
        return;
    }

    // After a failed echo test the watchdog is rearmed at 200 ms, so the next attempt comes sooner
    // than at the usual 2000 ms.
    if (connectionIsBad()) {
        tmrWatchDog->setInterval(200);
        tmrWatchDog->setEnabled(true);
        logIt("** ConnectionIsBad in Do5BaudInit!");
        return;
    }

    tmrWatchDog->setInterval(2000);
    const int flashMode = objBoschECU ? objBoschECU->ecuFlashMode : 0;
    logIt("Sending StatusNotify--Init ecuFlashMode: " + std::to_string(flashMode));
    statusNotify(ecuInitializing);

    if (session.device == ecuVisteon) {
        // The cable-detect burst is a broken message to the controller: only a quiet line
        // ends it, so the request keeps the spacing it had behind the full echo test.
        const int64_t quietNs = cableDetectSentNs_ + kEchoTestMs * kNsPerMs - clock_.monotonicNs();
        waitFor(static_cast<int>((quietNs + kNsPerMs - 1) / kNsPerMs));
        identifyVisteon();
        // The watchdog measures elapsed time from this stamp.
        gWatchTimer = clock_.tickMs();
        tmrWatchDog->setEnabled(true);
        return;
    }
    // MSE11 gets no init exchange here; sampling starts at once.
    if (session.device == ecuMSE11) {
        tmrWatchDog->setEnabled(true);
        tmrSampleRate->setEnabled(true);
        return;
    }
    serial_.flushInput();
    trace.recordEvent("+Enabling WatchdogTimer @" + std::to_string(tmrWatchDog->interval()));
    tmrWatchDog->setInterval(2000);
    tmrWatchDog->setEnabled(true);
    gWatchTimer = clock_.tickMs();
    rx.inPkt.clear();
}

// Sends a 17-byte burst with the receiver in break mode; true only when no receive event at all
// arrived within 50 ms. A closed port counts as good.
bool CommThread::connectionIsBad() {
    if (!serial_.isOpen())
        return false;
    rx.breakMode = true;
    rx.gotRxEvent = false;
    rx.breakModeBytes = 0;
    logIt("%%% Sending 17-byte cable-detect packet...");
    commOutStr(Bytes(kCableDetect));
    // Stamped for the Visteon quiet time computed in do5BaudInit.
    cableDetectSentNs_ = clock_.monotonicNs();
    // The whole echo back ends the test; a missing or partial one is given the full time.
    waitUntil(kEchoTestMs, [this] { return rx.breakModeBytes >= kCableDetect.size(); });
    // A partial echo still counts as a working connection; only silence is bad.
    const bool bad = !rx.gotRxEvent;
    if (bad) {
        logIt(">> lostCableOrPower, detected in ConnectionIsBad-test");
        statusNotify(ecuNoCableOrPower);
    }
    rx.breakMode = false;
    // The echoed burst is flushed so it is not read as a reply.
    serial_.flushInput();
    logIt("!> ConnectionIsBad reports: " + VbBool(bad));
    return bad;
}

// Checks that each output line drives an input back, RTS to CTS and DTR to DSR and carrier, at
// both levels; all six must follow for true, and the first that fails is named in the log.
bool CommThread::fichtCableTest() {
    const int64_t started = clock_.monotonicNs();
    const bool rts = serial_.rts();
    const bool dtr = serial_.dtr();
    bool isFicht = false;
    std::string failed;
    if (serial_.isOpen()) {
        struct Check {
            bool useRts;
            bool level;
            // Pointer to the ModemLines member to compare, so one loop covers CTS, DSR and
            // carrier.
            bool ModemLines::*line;
            const char* name;
        };
        static constexpr Check checks[] = {
            {true, true, &ModemLines::cts, "~CTS/RTS"},
            {true, false, &ModemLines::cts, "CTS/~RTS"},
            {false, true, &ModemLines::dsr, "~DSR/DTR"},
            {false, false, &ModemLines::dsr, "DSR/~DTR"},
            {false, true, &ModemLines::carrier, "~CDH/DTR"},
            {false, false, &ModemLines::carrier, "CDH/~DTR"},
        };
        isFicht = true;
        failed = "(All OK)";
        for (const auto& check : checks) {
            const bool set =
                check.useRts ? serial_.setRts(check.level) : serial_.setDtr(check.level);
            const auto lines = serial_.modemLines();
            // A failed set or unreadable lines counts as a mismatch, so such a port yields false.
            if (!set || !lines || (*lines).*check.line != check.level) {
                isFicht = false;
                failed = check.name;
                break;
            }
        }
    }
    // The original levels are restored on every path, even with the port closed.
    serial_.setRts(rts);
    serial_.setDtr(dtr);
    // These devices are set to 10400 baud whatever the test found.
    if (session.device == ecuWeber7A || session.device == ecuWeber11 ||
        session.device == ecuWeberM7 || session.device == ecuKokusan || session.device == ecuDelphi)
        overrideBaudrate(10400);
    logIt("Ficht CableTest time was " +
          std::to_string((clock_.monotonicNs() - started) / kNsPerMs) + " mS, isFicht= " +
          VbBool(isFicht) + " at Test: " + failed + " deltaN=" + std::to_string(rx.lineEventCount));
    return isFicht;
}

// True when DSR follows DTR up and then down; DTR is put back afterwards.
bool CommThread::smartCableTest() {
    const int64_t started = clock_.monotonicNs();
    const bool dtr = serial_.dtr();
    bool isSmart = false;
    if (serial_.isOpen() && serial_.setDtr(true)) {
        const auto on = serial_.modemLines();
        if (on && on->dsr && serial_.setDtr(false)) {
            const auto off = serial_.modemLines();
            isSmart = off && !off->dsr;
        }
    }
    serial_.setDtr(dtr);
    logIt("Smart CableTest time was " +
          std::to_string((clock_.monotonicNs() - started) / kNsPerMs) +
          " mS, isVKT= " + VbBool(isSmart) + " deltaN=" + std::to_string(rx.lineEventCount));
    return isSmart;
}

// While flashing only the client is checked, and the timer stamp is not renewed.
void CommThread::onWatchDogTick() {
    if (haveShutDown)
        return;
    logIt("!! 2 second WatchDog timer fired: activity=" + VbBool(session.activitySeen) +
          "; bActive=" + VbBool(rx.active) + "; smpTmrEnab=" + VbBool(tmrSampleRate->isEnabled()));
    // Cleared each tick, so checkConnection sees only input since the last tick.
    rx.active = false;
    const int flashMode = objBoschECU ? objBoschECU->ecuFlashMode : 0;
    if (flashMode != flashIdle) {
        checkClientGone();
        return;
    }
    if (!session.activitySeen) {
        const uint32_t elapsed = clock_.tickMs() - gWatchTimer;
        const int interval = tmrWatchDog->interval();
        // Guards against early ticks: at least 90% of the interval must have passed. With 2000 ms,
        // 1850 ms elapsed gives 18500 >= 18000 and restarts the link; 1700 ms is logged as
        // spurious.
        if (elapsed * 10 >= static_cast<uint32_t>(interval) * 9) {
            logIt("Lighting off Do5Baud in WatchDog_Timer, FlashMode is " +
                  std::to_string(flashMode));
            do5BaudInit();
        } else {
            trace.recordEvent("*** WatchDog Timer spuriously triggered at " +
                              std::to_string(elapsed) + " < interval of " +
                              std::to_string(interval));
        }
    } else {
        // Activity since the last tick postpones a restart by one interval.
        session.activitySeen = false;
    }
    gWatchTimer = clock_.tickMs();
}

} // namespace eculink
