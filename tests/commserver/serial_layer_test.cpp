// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine_fixture.h"

namespace eculink::test {
namespace {

// SetUp registers port 1 before start() and then opens it, so every test here begins with the line
// already open and no time has passed on the virtual clock.
class SerialLayer : public EngineTest {
protected:
    void SetUp() override {
        serial.ports[1] = {};
        start();
        thread.openCommPort();
    }
    // Converts the virtual monotonic time from nanoseconds to whole milliseconds, truncating.
    int64_t nowMs() const { return clock.monotonicNs() / kNsPerMs; }
};

TEST_F(SerialLayer, WaitsHaveAFloorOfTwoMillisecondsAndIgnoreNonPositiveRequests) {
    const int64_t before = clock.monotonicNs();
    // Requests of zero or less return without moving the clock.
    thread.waitFor(0);
    thread.waitFor(-5);
    EXPECT_EQ(clock.monotonicNs(), before);
    // A 1 ms request is raised to the 2 ms floor. The later 40 ms request, being above the floor,
    // adds exactly 40, for 42 in total.
    thread.waitFor(1);
    EXPECT_EQ(clock.monotonicNs() - before, 2 * kNsPerMs);
    thread.waitFor(40);
    EXPECT_EQ(clock.monotonicNs() - before, 42 * kNsPerMs);
}

TEST_F(SerialLayer, OpenForcesTheKLineRateWithDtrAsserted) {
    // SetUp's first open found its port there: no wake delay was served.
    EXPECT_EQ(nowMs(), 0);
    EXPECT_TRUE(thread.firstOpenDone);
    // A second open sets the rate again. The rate log then holds two entries of 10400, one from
    // SetUp and one from this call.
    thread.openCommPort();
    EXPECT_EQ(serial.baudRate(), 10400);
    EXPECT_EQ(serial.rates, (std::vector<int>{10400, 10400}));
    EXPECT_TRUE(serial.dtr());
}

// Unlike SerialLayer, no port is registered and nothing is opened in SetUp. Each case below builds
// the port list it needs and resets firstOpenDone.
class FirstOpen : public EngineTest {
protected:
    void SetUp() override { start(); }
    int64_t nowMs() const { return clock.monotonicNs() / kNsPerMs; }
};

TEST_F(FirstOpen, WaitsOnlyWhileThePortIsNotThereAndAtMostTheLaptopWakeTime) {
    struct Case {
        const char* port;
        std::optional<int> plugInMs; // none: never plugged in
        int openedAfterMs;
        bool opened;
    };
    // In the three cases, a port present from the start opens at once. A port plugged in at 700 ms
    // opens at 700 ms. A port that never appears is given up after 1600 ms and left closed.
    for (const Case& c : {Case{"there", 0, 0, true}, Case{"plugged in late", 700, 700, true},
                          Case{"never there", std::nullopt, 1600, false}}) {
        SCOPED_TRACE(c.port);
        serial.close();
        serial.ports.clear();
        thread.firstOpenDone = false;
        // Comparing the optional with 0 is true only when it holds zero. An empty optional falls
        // through both branches and leaves the port list empty.
        if (c.plugInMs == 0)
            serial.ports[1] = {};
        else if (c.plugInMs)
            serial.plugIn(1, *c.plugInMs);
        const int64_t before = nowMs();
        thread.openCommPort();
        EXPECT_EQ(nowMs() - before, c.openedAfterMs);
        EXPECT_EQ(serial.isOpen(), c.opened);
        EXPECT_TRUE(thread.firstOpenDone);
        // The wait is served once in the life of the server, whatever it found.
        serial.ports.clear();
        const int64_t again = nowMs();
        thread.openCommPort();
        EXPECT_EQ(nowMs(), again);
    }
}

TEST_F(SerialLayer, OverrideOnAClosedPortFails) {
    serial.close();
    EXPECT_FALSE(thread.overrideBaudrate(57600));
}

TEST_F(SerialLayer, ReceivedBytesCollectInArrivalOrder) {
    // The second argument is the arrival time in milliseconds. Nothing is collected until a wait
    // lets the clock pass those times.
    serial.arrive("\x83\xF1", 3);
    serial.arrive("\x10\xC1", 5);
    EXPECT_EQ(thread.commInStr(), "");
    thread.waitFor(10);
    EXPECT_EQ(thread.rx.inPkt, "\x83\xF1\x10\xC1");
    EXPECT_TRUE(thread.rx.gotRxEvent);
    EXPECT_TRUE(thread.rx.active);
}

TEST_F(SerialLayer, WaitWakesOnTheByteItWaitsFor) {
    serial.arrive("O", 7);
    serial.arrive("K", 9);
    const int64_t before = nowMs();
    // The wait returns at 9 ms, when the awaited byte arrives, long before the 500 ms limit.
    thread.waitForOK(500);
    EXPECT_EQ(nowMs() - before, 9);
}

TEST_F(SerialLayer, BreakModeLogsAndDiscardsInput) {
    thread.rx.breakMode = true;
    // In break mode, the bytes are taken out of the driver (none are left waiting) but are not
    // added to the packet. Their arrival is only noted in breakModeReceipt.
    serial.arrive("123", 1);
    thread.waitFor(5);
    EXPECT_EQ(thread.rx.inPkt, "");
    EXPECT_TRUE(thread.rx.breakModeReceipt);
    EXPECT_EQ(serial.bytesWaiting(), 0u);
}

TEST_F(SerialLayer, OverrunLeavesOnePlaceholderPerEvent) {
    serial.arrive("\x81", 1);
    serial.event(SerialEvent::Overrun, 2);
    serial.arrive("\x82", 3);
    serial.event(SerialEvent::Overrun, 4);
    thread.waitFor(5);
    // Each overrun event adds one placeholder byte at the point where it happened. This gives
    // data, placeholder, data, placeholder, and the overrun counter reaches 2.
    EXPECT_EQ(thread.rx.inPkt, "\x81\x77\x82\x77");
    EXPECT_EQ(thread.rx.overrun, 2);
    EXPECT_TRUE(thread.rx.overrunFlag);
}

TEST_F(SerialLayer, LineErrorsFlushTheDriverButKeepCollectedBytes) {
    // Bytes collected before the events must survive them.
    thread.rx.inPkt = "kept";
    serial.event(SerialEvent::Break, 1);
    serial.event(SerialEvent::CtsChange, 1);
    serial.event(SerialEvent::Ring, 1);
    thread.waitFor(2);
    EXPECT_TRUE(thread.rx.breakReceived);
    EXPECT_EQ(thread.rx.inPkt, "kept");
    // The test fires three events, but lineEventCount ends at 2.
    EXPECT_EQ(thread.rx.lineEventCount, 2);
}

TEST_F(SerialLayer, PortScanKeepsOnlyPortsThatOpenQuicklyAndAreNoModem) {
    serial.close();
    // Port 2 is registered with a 1700 ms value. Port 3 answers like a modem in the write hook
    // below. Port 4 behaves like port 1.
    serial.ports[2] = {1700, false};
    serial.ports[3] = {};
    serial.ports[4] = {};
    // Every write is echoed back after 2 ms, as the line would echo it. Only while port 3 is open
    // does a modem reply follow at 30 ms.
    serial.onWrite = [this](const Bytes& bytes) {
        serial.arrive(bytes, 2); // the K-line echo
        if (serial.openPort() == 3)
            serial.arrive("\r\nOK\r\n", 30); // a modem
    };
    host.priorities.clear();
    const auto filled = ecu.PortsFree(std::vector<bool>(6));
    // Only ports 1 and 4 are marked in the six-slot result. The scan also leaves no port open
    // afterwards.
    EXPECT_EQ(filled, (std::vector<bool>{false, true, false, false, true, false}));
    EXPECT_FALSE(serial.isOpen());
    EXPECT_EQ(host.priorities, (std::vector<bool>{false, true}));
}

} // namespace
} // namespace eculink::test
