// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine_fixture.h"

#include <algorithm>

namespace eculink::test {
namespace {

using Lifecycle = EngineTest;

// With `RunTask(true)`, the call returns before the server is ready and before any status is
// raised. Ready, the `ecuReady` event, one priority change and the thread caption follow within 2
// ms of virtual time.
TEST_F(Lifecycle, AsynchronousRunTaskReturnsBeforeTheServerIsReady) {
    ecu.RunTask(true);
    EXPECT_FALSE(ecu.Ready());
    EXPECT_TRUE(events.statuses().empty());

    clock.runForMs(2);
    EXPECT_TRUE(ecu.Ready());
    EXPECT_EQ(events.statuses(), std::vector<int>{ecuReady});
    EXPECT_EQ(host.priorities, std::vector<bool>{true});
    EXPECT_EQ(thread.caption, "HdnCommThd-ID: 4242");
}

// A failed link start raises `ecuCommLost`, but `State()` keeps reporting `ecuReady`.
TEST_F(Lifecycle, StateStaysReadyWhateverTheLinkDoes) {
    start();
    ecu.InitComm(-1);
    EXPECT_EQ(ecu.State(), ecuReady);
    EXPECT_EQ(events.statuses(), (std::vector<int>{ecuReady, ecuCommLost}));
}

// A fault clear still pending when the link restarts is dropped, and the client is told with
// `FaultsCleared` carrying 0.
TEST_F(Lifecycle, AClearPendingWhenTheLinkRestartsIsReportedFailed) {
    start();
    ecu.ClearFaults();
    ecu.InitComm(-1);
    EXPECT_FALSE(thread.requests.clearPending) << "not carried out on the next link";
    ASSERT_FALSE(events.all.empty());
    const auto cleared = std::find_if(events.all.begin(), events.all.end(),
                                      [](const auto& e) { return e.name == "FaultsCleared"; });
    ASSERT_NE(cleared, events.all.end());
    EXPECT_EQ(cleared->number, 0);
}

// While no client name is set, the presence check neither ends the server nor looks for a window.
TEST_F(Lifecycle, ServerWithoutClientNameStaysAlive) {
    start();
    EXPECT_FALSE(thread.clientGone());
    thread.checkClientGone();
    EXPECT_FALSE(host.ended);
    EXPECT_EQ(host.presenceChecks, 0);
}

// Removing the client's window ends the server: the port is closed, the watchdog is stopped and
// the identification log is written. That log has its header at entry 1, the logged event at entry
// 4 and the end marker last.
TEST_F(Lifecycle, ServerEndsWhenTheClientWindowIsGone) {
    serial.ports[1] = {};
    start();
    ecu.setClientName("Tolvar Diagnostic System");
    EXPECT_EQ(thread.caption, "Client: Tolvar Diagnostic System");
    host.windows.insert("Tolvar Diagnostic System");
    thread.openCommPort();
    thread.trace.logEcuId("Weber-11 identified");
    thread.checkClientGone();
    EXPECT_FALSE(host.ended);

    host.windows.clear();
    thread.checkClientGone();
    EXPECT_TRUE(host.ended);
    EXPECT_FALSE(serial.isOpen());
    EXPECT_FALSE(thread.tmrWatchDog->isEnabled());
    const auto idLog = readLog("EcuIdInfo", false);
    ASSERT_GE(idLog.size(), 5u);
    EXPECT_NE(idLog[1].find(">>> ECU ID Log -- Dump of ID Events, on "), std::string::npos);
    EXPECT_NE(idLog[4].find(": Weber-11 identified"), std::string::npos);
    EXPECT_EQ(idLog.back(), "--- end tracelog ---");
}

// When ending fails with error 5, the server is marked shut down but the host is not ended. The
// diagnostic is shown, and the earlier events appear before the failure in the comm-drops file.
TEST_F(Lifecycle, FailedShutDownLeavesThePostMortemView) {
    start();
    ecu.setDebugMode(true);
    thread.logEvent("last exchange");
    host.failToEnd = true;
    thread.tmrWatchDog->setEnabled(true);
    thread.dieGracefully();

    EXPECT_TRUE(thread.haveShutDown);
    EXPECT_FALSE(thread.tmrWatchDog->isEnabled());
    ASSERT_FALSE(host.diagnostics.empty());
    EXPECT_NE(host.diagnostics.front().find("Problem in DieGracefully, with err #5"),
              std::string::npos);
    // The events before the failure went to the comm-drops file, oldest first.
    const auto drops = readLog("commDrops_ALL-", true);
    std::string all;
    for (const auto& line : drops)
        all += line + "\n";
    EXPECT_LT(all.find("last exchange"), all.find("Problem in DieGracefully"));
    EXPECT_FALSE(host.ended);
}

// The name guard fires between 499 and 501 ms and sets a name for which no window exists, so the
// next presence check ends the server. Setting a real name disables the guard.
TEST_F(Lifecycle, NameGuardRenamesAnUnnamedClientUntilANameIsSet) {
    start();
    thread.tmrDieIfNotSet->setEnabled(true);
    clock.runForMs(499);
    EXPECT_EQ(thread.msClientName, "");
    clock.runForMs(2);
    EXPECT_EQ(thread.msClientName, "SlowAsATurtle");
    thread.checkClientGone();
    EXPECT_TRUE(host.ended);

    ecu.setClientName("tool");
    EXPECT_FALSE(thread.tmrDieIfNotSet->isEnabled());
}

// With port -1 the port stays closed and each watchdog tick raises another `ecuCommLost`: two more
// within 4001 ms.
TEST_F(Lifecycle, NegativePortReportsCommLostAtEveryWatchdogTick) {
    serial.ports[1] = {};
    start();
    thread.numPort = 1;
    thread.openCommPort();
    ecu.InitComm(-1);
    EXPECT_FALSE(serial.isOpen());
    EXPECT_EQ(ecu.portNum(), -1);
    clock.runForMs(4001);
    EXPECT_EQ(events.statuses(),
              (std::vector<int>{ecuReady, ecuCommLost, ecuCommLost, ecuCommLost}));
    EXPECT_FALSE(host.ended);
}

// Command 12 leaves the identification in place. Command 301 resets all three strings to "UNKNOWN"
// and is recorded as the pending command.
TEST_F(Lifecycle, IdentificationRefreshForgetsTheIdentification) {
    start();
    thread.wide.ECU_IdInfo = {"HW", "SW", "CUST"};
    ecu.command(12);
    EXPECT_EQ(ecu.idHardware(), "HW");
    ecu.command(301);
    EXPECT_EQ(ecu.idHardware(), "UNKNOWN");
    EXPECT_EQ(ecu.idSoftware(), "UNKNOWN");
    EXPECT_EQ(ecu.idCustomer(), "UNKNOWN");
    EXPECT_EQ(thread.requests.command, 301);
}

// These client calls only set flags or fields that the comm thread acts on later. `TellClient`
// goes straight out as a `DamnIt` event.
TEST_F(Lifecycle, ClientCallsOnlySetFlags) {
    start();
    ecu.ClearFaults();
    ecu.MellowOut();
    ecu.setBaseTimingMode(true);
    ecu.setDevice(ecuWeber11);
    EXPECT_TRUE(thread.requests.clearPending);
    EXPECT_TRUE(thread.holdThePhone);
    EXPECT_TRUE(ecu.Busy());
    EXPECT_TRUE(thread.mbTimingMode);
    EXPECT_EQ(thread.session.device, ecuWeber11);
    ecu.TellClient("hello");
    ASSERT_FALSE(events.all.empty());
    EXPECT_EQ(events.all.back().name, "DamnIt");
    EXPECT_EQ(events.all.back().text, "hello");
}

// Four events in all: the `ecuClear` notify adds none. The first notify, before any item is added,
// is delivered as `NewData` for item 1, while later notifies follow the kind of the item at
// `watchIndex`.
TEST_F(Lifecycle, PacketNotifyDeliversByTheKindOfTheCurrentItem) {
    start();
    ecu.PacketNotify(int32_t{7});
    ecu.AddItem(1, 0x10, 2, ecuFlags);
    ecu.AddItem(2, 0x20, 8, ecuData);
    ecu.AddItem(3, 0x30, 1, ecuClear);
    thread.watchTable.watchIndex = 1;
    ecu.PacketNotify(int32_t{0x81});
    thread.watchTable.watchIndex = 2;
    ecu.PacketNotify(Bytes("\x01\xFF", 2));
    thread.watchTable.watchIndex = 3;
    ecu.PacketNotify(int32_t{1});

    ASSERT_EQ(events.all.size(), 4u);
    EXPECT_EQ(events.all[1].name, "NewData");
    EXPECT_EQ(events.all[1].item, 1);
    EXPECT_EQ(events.all[1].number, 7);
    EXPECT_EQ(events.all[2].name, "NewFlags");
    EXPECT_EQ(events.all[2].number, 0x81);
    EXPECT_EQ(events.all[3].name, "NewData");
    EXPECT_EQ(events.all[3].item, 2);
    EXPECT_EQ(events.all[3].text, Bytes("\x01\xFF", 2));
}

// Item numbers 1 to 200 are accepted, while 0 and 201 throw with the number in the message. A size
// of 0 is stored as 1.
TEST_F(Lifecycle, WatchTableRangeErrorsCarryTheirDescription) {
    start();
    try {
        ecu.AddItem(0, 0, 1, ecuData);
        FAIL();
    } catch (const WatchTableRangeError& error) {
        EXPECT_STREQ(error.what(), "AddItem# outside ecuWatchTable boundary: 0.");
    }
    try {
        ecu.Watch(201, 1);
        FAIL();
    } catch (const WatchTableRangeError& error) {
        EXPECT_STREQ(error.what(), "WatchItem# outside ecuWatchTable boundary: 201.");
    }
    ecu.AddItem(200, 0, 0, ecuData);
    EXPECT_EQ(thread.watchTable.maxItemNum, 200);
    EXPECT_EQ(thread.watchTable.entry(200).size, 1);
}

// `ecuActive` counts switch-on calls, so watching item 5 twice gives 2, while `NumActive` counts
// distinct items (1). One switch-off subtracts one from each, and `ClearItems` resets the count to
// 0.
TEST_F(Lifecycle, ActiveCountFollowsSwitchOnCallsNotItems) {
    start();
    ecu.AddItem(5, 0x100, 2, ecuData);
    ecu.Watch(5, 1);
    ecu.Watch(5, 1);
    EXPECT_EQ(ecu.ecuActive, 2);
    EXPECT_EQ(ecu.NumActive(), 1);
    ecu.Watch(5, 0);
    EXPECT_EQ(ecu.ecuActive, 1);
    EXPECT_EQ(ecu.NumActive(), 0);
    ecu.ClearItems();
    EXPECT_EQ(ecu.ecuActive, 0);
}

TEST_F(Lifecycle, FlashRequestsAreRecordedForTheFlashEngine) {
    start();
    // Before `FlashInit`, a write records no command and an abort does not set `gFlashAbort`.
    ecu.FlashWrite("ignored");
    EXPECT_EQ(thread.requests.command, 0);
    ecu.FlashAbort();
    EXPECT_FALSE(thread.wide.gFlashAbort);

    struct Case {
        ecuDevices device;
        int16_t blockSize;
    };
    // Block sizes per device: 16384 for both Weber models, 4096 for Kokusan, 250 for MSE11 and
    // 1024 for Delphi.
    for (const Case c : {Case{ecuWeber11, 16384}, Case{ecuWeberM7, 16384}, Case{ecuKokusan, 4096},
                         Case{ecuMSE11, 250}, Case{ecuDelphi, 1024}}) {
        ecu.setDevice(c.device);
        EXPECT_EQ(ecu.FlashInit(), c.blockSize) << c.device;
    }
    ecu.setDevice(ecuWeber11);
    ecu.FlashInit();
    // After init, the steps record commands 101 (init), 102 (write), 103 (verify), 104 (abort) and
    // 106 (ident). The write keeps all 16384 bytes and counts one block.
    EXPECT_EQ(ecu.FlashStatus(), flashBusy);
    EXPECT_EQ(thread.requests.command, 101);
    ecu.FlashWrite(Bytes(16384, '\xAA'));
    EXPECT_EQ(thread.requests.command, 102);
    EXPECT_EQ(ecu.flashWriteCounter(), 1);
    EXPECT_EQ(thread.flash.ecuFlashData.size(), 16384u);
    ecu.FlashVerify(0x1234ABCD);
    EXPECT_EQ(thread.flash.ecuChecksum, 0x1234ABCD);
    EXPECT_EQ(thread.requests.command, 103);
    ecu.FlashAbort();
    EXPECT_TRUE(thread.wide.gFlashAbort);
    EXPECT_EQ(thread.requests.command, 104);
    EXPECT_EQ(events.all.back().text, "flashStatus=1");

    ecu.FlashIdent();
    EXPECT_EQ(thread.requests.command, 106);
    EXPECT_TRUE(thread.wide.gWeberRunning);
    EXPECT_TRUE(thread.tmrSampleRate->isEnabled());
}

} // namespace
} // namespace eculink::test
