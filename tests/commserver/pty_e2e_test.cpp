// SPDX-License-Identifier: GPL-3.0-or-later
// The real comm server against ecusim on a pseudo-terminal, watched over D-Bus.
#include "e2e_fixture.h"

#include <QCoreApplication>
#include <QDBusReply>

#include <signal.h>

namespace eculink::test {
namespace {

// These are status numbers as they arrive in the D-Bus signals. The recorder keeps them as plain
// ints, which is how they are compared below.
constexpr int ecuReady = 0, ecuNoCableOrPower = 3, ecuInitializing = 6, ecuCommOK = 7,
              ecuCommLost = 8;

class LinkOverPty : public ServerOnBus {
protected:
    // The order matters here. The simulator and the server must be running, and the task loop
    // started, before the client name and device properties are set. InitComm then starts the link
    // for that device.
    void connectTo(int device) {
        const QString link = startEcusim(device);
        startServer({link});
        call("RunTask", {false});
        ecu_->setProperty("ClientName", "Test Tool");
        ecu_->setProperty("Device", device);
        call("InitComm", {n(1)});
    }
};

TEST_F(LinkOverPty, DeviceWithoutEngineRestartsEveryTwoSecondsAndReportsTheLink) {
    connectTo(1); // ecuMSE10: no engine, an echoing line
    // Two ecuInitializing reports need at least one 2000 ms watchdog restart after the first
    // start, so the 8000 ms limit leaves room for real-time jitter.
    ASSERT_TRUE(waitUntil([&] { return countStatus(ecuInitializing) >= 2; }, 8000));

    // Unplugged: no echo, reported about five times a second.
    ::kill(static_cast<pid_t>(ecusim_.processId()), SIGUSR1);
    ASSERT_TRUE(waitUntil([&] { return countStatus(ecuNoCableOrPower) >= 1; }, 4000));
    recorder_.statuses.clear();
    // The predicate never becomes true, so this call just pumps the event loop for 1000 ms and
    // lets reports pile up.
    waitUntil([] { return false; }, 1000);
    // A rate of about five per second would give four or five reports in that second. The range 3
    // to 6 allows for the scheduling slack of real processes and a pseudo-terminal.
    EXPECT_GE(countStatus(ecuNoCableOrPower), 3);
    EXPECT_LE(countStatus(ecuNoCableOrPower), 6);

    // Plugged in again.
    ::kill(static_cast<pid_t>(ecusim_.processId()), SIGUSR1);
    ASSERT_TRUE(waitUntil([&] { return countStatus(ecuInitializing) >= 1; }, 3000));

    // Closed by the client: reported now and at every watchdog tick.
    recorder_.statuses.clear();
    // A negative argument closes the link from the client side. The server must keep running and
    // keep reporting ecuCommLost.
    call("InitComm", {n(-1)});
    ASSERT_TRUE(waitUntil([&] { return countStatus(ecuCommLost) >= 2; }, 5000));
    EXPECT_EQ(recorder_.statuses.front(), ecuCommLost);
    EXPECT_EQ(server_.state(), QProcess::Running);
}

TEST_F(LinkOverPty, WeberElevenDeliversLiveDataAndTroubleCodes) {
    const QString link = startEcusim(32);
    startServer({link});
    call("RunTask", {false});
    ecu_->setProperty("ClientName", "Test Tool");
    ecu_->setProperty("Device", 32);
    call("ClearItems");
    // Both items are watched with priority 1 below. Waiting for at least ten NewData signals and
    // one fault report shows that polling has gone on for several scans.
    call("AddItem", {n(1), 0x010001, n(2), 2}); // engine speed
    call("AddItem", {n(2), 0x010003, n(1), 2}); // coolant, same frame
    call("AddItem", {n(3), 0, n(1), 0});        // trouble codes
    for (int item : {1, 2, 3})
        call("Watch", {n(item), n(1)});
    call("InitComm", {n(1)});
    ASSERT_TRUE(waitUntil(
        [&] { return recorder_.data.size() >= 10 && !recorder_.faults.isEmpty(); }, 10000));
    EXPECT_EQ(recorder_.statuses.mid(0, 3), (QList<int>{ecuReady, ecuInitializing, ecuCommOK}));
    EXPECT_EQ(ecu_->property("idHardware").toString(), "ME744-11");
    for (const auto& [item, value] : recorder_.data) {
        if (item == 1) {
            // Only item 1 is range-checked, since engine speed from the simulator falls between
            // 1000 and 5000. Item 2's values are not tested here.
            EXPECT_GT(value.toInt(), 1000);
            EXPECT_LT(value.toInt(), 5000);
        }
    }
    EXPECT_EQ(recorder_.faults.front(), qMakePair(3, QString("C1202/H3501/")));
}

TEST_F(LinkOverPty, VisteonIdentificationEndsInCommOk) {
    connectTo(4);
    ASSERT_TRUE(waitUntil([&] { return countStatus(ecuCommOK) >= 1; }, 8000));
    EXPECT_EQ(recorder_.statuses.mid(0, 3), (QList<int>{ecuReady, ecuInitializing, ecuCommOK}));
    EXPECT_EQ(ecu_->property("idHardware").toString(), "Visteon Controller");
    EXPECT_EQ(ecu_->property("idSoftware").toString(), "PVM-100 (10 04 00 23)");
    EXPECT_EQ(ecu_->property("idCustomer").toString(), "Ravine Motorcycle");
}

} // namespace
} // namespace eculink::test

int main(int argc, char** argv) {
    // The application object lives for the whole test run, because the Qt D-Bus and process
    // handling used by the fixture need one.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
