// SPDX-License-Identifier: GPL-3.0-or-later
#include "link_fixture.h"

namespace eculink::test {
namespace {

// Counts how many times one status code appears in the recorded list. The tests below use it where
// the number of repeated reports matters more than their order.
int count(const std::vector<int>& statuses, int status) {
    return static_cast<int>(std::count(statuses.begin(), statuses.end(), status));
}

// Each test here starts with RunTask(false) already called. firstOpenDone is set to true, so
// InitComm opens the port without the one-time wait that the FirstOpen tests measure.
class NoEngineDevice : public LinkTest {
protected:
    NoEngineDevice() : LinkTest(ecuMSE10) {}
    void SetUp() override {
        server.RunTask(false);
        thread.firstOpenDone = true;
    }
};

TEST_F(NoEngineDevice, EveryWatchdogRestartReportsInitializing) {
    server.InitComm(1);
    EXPECT_EQ(events.statuses(), (std::vector<int>{ecuReady, ecuInitializing}));
    // The first ecuInitializing comes from InitComm. Watchdog ticks at 2000, 4000 and 6000 ms each
    // restart the link and add one more, so there are four in all by 6100 ms. The ecuReady at the
    // front was reported by SetUp's RunTask before InitComm ran.
    clock.runForMs(6100);
    EXPECT_EQ(count(events.statuses(), ecuInitializing), 4);
    EXPECT_TRUE(thread.tmrWatchDog->isEnabled());
    EXPECT_EQ(thread.tmrWatchDog->interval(), 2000);
}

TEST_F(NoEngineDevice, MissingEchoIsReportedFiveTimesASecond) {
    ecu->faults.noPower = true;
    server.InitComm(1);
    EXPECT_EQ(events.statuses().back(), ecuNoCableOrPower);
    EXPECT_EQ(thread.tmrWatchDog->interval(), 200);
    // Clearing here drops the reports from InitComm, so the count below covers only the next
    // second.
    events.all.clear();
    clock.runForMs(1000);
    // Each attempt: a 200 ms period plus the 50 ms echo test.
    EXPECT_EQ(count(events.statuses(), ecuNoCableOrPower), 4);

    // Once power returns, the next attempt within 300 ms hears the echo. It reports
    // ecuInitializing and puts the watchdog back to its 2000 ms period.
    ecu->faults.noPower = false;
    clock.runForMs(300);
    EXPECT_EQ(events.statuses().back(), ecuInitializing);
    EXPECT_EQ(thread.tmrWatchDog->interval(), 2000);
}

TEST_F(NoEngineDevice, WatchdogTooEarlyDoesNotRestart) {
    // Debug mode makes the trace ring record events, and the spurious-tick message checked below
    // is read from that ring.
    server.setDebugMode(true);
    server.InitComm(1);
    clock.runForMs(300);
    // A fresh reference point: the next tick comes 1700 ms after it.
    thread.gWatchTimer = clock.tickMs();
    events.all.clear();
    // The 1750 ms window contains the tick that comes 1700 ms after the new reference. Because
    // 1700 is under the 2000 ms interval, the tick is only logged and no status is reported.
    clock.runForMs(1750);
    EXPECT_TRUE(events.statuses().empty());
    bool spurious = false;
    for (const auto& record : thread.trace.ringRecords())
        spurious |=
            record.find("*** WatchDog Timer spuriously triggered at 1700 < interval of 2000") !=
            std::string::npos;
    EXPECT_TRUE(spurious);
    // The next tick is a full interval after the previous one, so it restarts the link and reports
    // ecuInitializing exactly once.
    clock.runForMs(2000);
    EXPECT_EQ(events.statuses(), std::vector<int>{ecuInitializing});
}

TEST_F(NoEngineDevice, NoRestartWhileFlashing) {
    server.InitComm(1);
    server.ecuFlashMode = flashBusy;
    events.all.clear();
    // Ten seconds covers about five watchdog periods, yet nothing is reported while ecuFlashMode
    // is flashBusy, even though the timer stays enabled.
    clock.runForMs(10000);
    EXPECT_TRUE(events.statuses().empty());
    EXPECT_TRUE(thread.tmrWatchDog->isEnabled());
}

TEST_F(NoEngineDevice, ForeignCablesAreRecognised) {
    for (const auto cable : {ecusim::CableKind::Loopback, ecusim::CableKind::Smart}) {
        line.setCable(cable);
        // Events are cleared before every InitComm, so each cable kind must produce ecuWrongCable
        // alone, with no ecuInitializing before it.
        events.all.clear();
        server.InitComm(1);
        EXPECT_EQ(events.statuses(), std::vector<int>{ecuWrongCable});
        EXPECT_TRUE(line.dtr()) << "the tests leave DTR as they found it";
    }
}

TEST_F(NoEngineDevice, WrongEcuIsNotReportedWhileNoFamilyLoopRuns) {
    // This first ecuWrongECU is dropped because gWeberRunning is still false. Only the call after
    // the flag is set shows up after ecuReady.
    thread.statusNotify(ecuWrongECU);
    thread.wide.gWeberRunning = true;
    thread.statusNotify(ecuWrongECU);
    EXPECT_EQ(events.statuses(), (std::vector<int>{ecuReady, ecuWrongECU}));
}

TEST_F(NoEngineDevice, NoCommAndCommOkAreNeverRepeated) {
    // The expected list drops both repeats of ecuNoComm and ecuCommOK, and also drops the
    // ecuNoComm that comes after ecuNoCableOrPower. The rule therefore covers more than
    // back-to-back duplicates, while both ecuCommLost reports still pass.
    for (auto status : {ecuNoComm, ecuNoComm, ecuCommOK, ecuCommOK, ecuNoCableOrPower, ecuNoComm,
                        ecuCommLost, ecuCommLost})
        thread.statusNotify(status);
    EXPECT_EQ(events.statuses(), (std::vector<int>{ecuReady, ecuNoComm, ecuCommOK,
                                                   ecuNoCableOrPower, ecuCommLost, ecuCommLost}));
}

// Uses the same setup as NoEngineDevice, but for a device whose link start ends in an
// identification exchange.
class VisteonLink : public LinkTest {
protected:
    VisteonLink() : LinkTest(ecuVisteon) {}
    void SetUp() override {
        server.RunTask(false);
        thread.firstOpenDone = true;
    }
};

TEST_F(VisteonLink, IdentificationEndsInCommOk) {
    server.InitComm(1);
    EXPECT_EQ(events.statuses(), (std::vector<int>{ecuReady, ecuInitializing, ecuCommOK}));
    EXPECT_EQ(server.idHardware(), "Visteon Controller");
    EXPECT_EQ(server.idSoftware(), "PVM-100 (10 04 00 23)");
    EXPECT_EQ(server.idCustomer(), "Ravine Motorcycle");
    // The last six bytes written to the line must match this fixed frame, after the identity
    // strings have been filled in from the simulated controller.
    EXPECT_EQ(line.sent().substr(line.sent().size() - 6), hex("68 6A F1 01 00 C4"));
}

TEST_F(VisteonLink, SilentControllerMeansTheRunSwitchIsOff) {
    ecu->faults.silent = true;
    server.InitComm(1);
    // A controller that never answers is reported as ecuRunSwitchOff instead of a comm error, and
    // the hardware identity keeps its "UNKNOWN" default.
    EXPECT_EQ(events.statuses(), (std::vector<int>{ecuReady, ecuInitializing, ecuRunSwitchOff}));
    EXPECT_EQ(server.idHardware(), "UNKNOWN");
}

} // namespace
} // namespace eculink::test
