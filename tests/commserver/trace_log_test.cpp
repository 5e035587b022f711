// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine_fixture.h"

namespace eculink::test {
namespace {

// Debug mode is turned on after start(), so every test here records unless it turns debug mode off
// again.
class TraceLogTest : public EngineTest {
protected:
    void SetUp() override {
        start();
        ecu.setDebugMode(true);
    }
};

TEST_F(TraceLogTest, DebugModeOffRecordsNothing) {
    ecu.setDebugMode(false);
    thread.logEvent("not recorded");
    EXPECT_FALSE(thread.trace.dumpCommDrops());
    EXPECT_TRUE(thread.trace.traceLines().empty());
    EXPECT_TRUE(thread.trace.ringRecords().empty());
    // With nothing recorded, info page 4 reports zero records and zero bytes, and no file is
    // written to the log folder.
    EXPECT_EQ(ecu.GetInfo(4), "Total # Records in Log = 0, Size = 0 bytes");
    EXPECT_TRUE(std::filesystem::is_empty(logFolder));
}

TEST_F(TraceLogTest, LineCarriesSecondsSinceThePreviousLineAndTheEraseCount) {
    thread.logIt("first");
    clock.runForMs(15);
    thread.eraseCount = 3;
    thread.logIt("second");
    thread.wide.gFlashAbort = true;
    clock.runForMs(1234);
    thread.logIt("third");
    const auto& lines = thread.trace.traceLines();
    ASSERT_EQ(lines.size(), 3u);
    // Each line begins with the seconds since the previous line, to three decimals. For example,
    // 15 ms gives 0.015 and 1234 ms gives 1.234. The erase count is the one in force when the line
    // is written.
    EXPECT_EQ(lines[1], "0.015: (ec=3) second");
    EXPECT_EQ(lines[2], "1.234: ** AbortFlagged ** (ec=3) third");
}

TEST_F(TraceLogTest, OverflowDumpsAndRestartsTheList) {
    // The watchdog is enabled first, so the test can show that the overflow dump leaves it
    // running.
    thread.tmrWatchDog->setEnabled(true);
    for (std::size_t i = 0; i < TraceLog::kMaxTraceLines; ++i)
        thread.logIt("line " + std::to_string(i));
    // This line goes past kMaxTraceLines. The full list is written to the flush file, and the list
    // restarts with a header line, a blank line and this entry, timed at 0.000.
    thread.logIt("after");
    const auto& lines = thread.trace.traceLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].rfind("*** rmc2000 TraceLog Cleared on Overflow, at ", 0), 0u);
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "0.000: (ec=0) after");
    EXPECT_TRUE(thread.tmrWatchDog->isEnabled());
    const auto dump = readLog("CommFlush_2K-", true);
    // The dump holds the 32000 trace lines plus five framing lines, including the header checked
    // on its second line and the end marker.
    ASSERT_EQ(dump.size(), 32000u + 5u);
    EXPECT_EQ(dump[1].rfind(">>> ECU TraceLog -- Dump of 32000 Events... on ", 0), 0u);
    EXPECT_EQ(dump.back(), "--- end tracelog ---");
}

TEST_F(TraceLogTest, RingKeepsTheNewestThousandAndDumpsAtMostNineHundred) {
    // Of the 1005 events, the ring keeps only the newest 1000, from event 6 to event 1005. All are
    // stamped 0 mS because the clock never moves.
    for (int i = 1; i <= 1005; ++i)
        thread.trace.recordEvent("event " + std::to_string(i));
    const auto records = thread.trace.ringRecords();
    ASSERT_EQ(records.size(), 1000u);
    EXPECT_EQ(records.front(), "0 mS: event 6");
    EXPECT_EQ(records.back(), "0 mS: event 1005");

    ecu.setClientName("tool");
    ASSERT_TRUE(thread.trace.dumpCommDrops());
    EXPECT_TRUE(thread.trace.ringRecords().empty());
    const auto dump = readLog("commDrops_ALL-", true);
    // The dump writes three header lines, then the last 900 ring entries (events 106 to 1005),
    // then two closing lines. Afterwards the ring is empty.
    ASSERT_EQ(dump.size(), 3u + 900u + 2u);
    EXPECT_EQ(dump[0].rfind(">>> Lost Comms -- Dump of up to 900 Events Before Loss... at ", 0),
              0u);
    EXPECT_EQ(dump[1], ">>> Client name was: tool");
    EXPECT_EQ(dump[2], ">>> ServerName: EcuLink2000_T; Version: 1.0.0");
    EXPECT_EQ(dump[3], "0 mS: event 106");
    EXPECT_EQ(dump[902], "0 mS: event 1005");
    EXPECT_EQ(dump[903], "--- end traceBack ---");
}

TEST_F(TraceLogTest, InfoPages) {
    ecu.AddItem(1, 0x1A, 2, ecuData);
    ecu.AddItem(3, 0x12345, 4, ecuFlags);
    ecu.Watch(3, -2);
    thread.watchTable.watchIndex = 3;
    const std::string page1 = ecu.GetInfo(1);
    EXPECT_EQ(page1.substr(0, page1.find("Click")),
              "ECU Watch Table:\r\n  1:   1A - 2 - 2 - 0\r\n  2:    0 - 0 - 4 - 0\r\n"
              "  3> 12345 - 4 - 1 - -2\r\n-1 event records in Log\r\n");
    EXPECT_NE(page1.find("Click 5 to grab next 60 kB chunk & wipe."), std::string::npos);

    // Button numbers without a page of their own just echo the number that was picked.
    EXPECT_EQ(ecu.GetInfo(3), "You picked button #3");
    EXPECT_EQ(ecu.GetInfo(7), "You picked button #7");

    thread.trace.traceLines().clear();
    // Each 38-character line takes 40 bytes on the page. Page 5 takes 1500 of them (60000 bytes)
    // per call, removes them from the list, and appends a timing line after them.
    for (int i = 0; i < 3000; ++i)
        thread.trace.traceLines().push_back(std::string(38, 'x'));
    const std::string page5 = ecu.GetInfo(5);
    EXPECT_EQ(thread.trace.traceLines().size(), 3000u - 1500u);
    EXPECT_EQ(page5.rfind("(infoTransfer time = 0 mS\r\n"), 1500u * 40u);
    // The second call takes the remaining 1500 lines and leaves the list empty.
    const std::string rest = ecu.GetInfo(5);
    EXPECT_TRUE(thread.trace.traceLines().empty());
    EXPECT_EQ(rest.size(), 1500u * 40u + std::string("(infoTransfer time = 0 mS\r\n").size());
}

TEST_F(TraceLogTest, PageTwoAppendsTheTraceToItsFileAndWipesIt) {
    thread.logIt("one");
    thread.logIt("two");
    EXPECT_EQ(ecu.GetInfo(2).rfind("TraceLog dumped to ", 0), 0u);
    EXPECT_TRUE(thread.trace.traceLines().empty());
    thread.logIt("three");
    ecu.GetInfo(2);
    const auto dump = readLog("CommTrace_2K-", true);
    // Each page-2 call appends one dump to the same file. Two dumps with five framing lines each,
    // plus three trace lines, give 13 lines.
    ASSERT_EQ(dump.size(), 2u * 5u + 3u);
    EXPECT_EQ(dump[2], ">>> Name: EcuLink2000_T; Version: 1.0.0; Client was: ");
    // Only the text after the first colon is compared, since the time prefix depends on when the
    // line was logged.
    EXPECT_EQ(dump[4].substr(dump[4].find(':')), ": (ec=0) one");
}

TEST(Names, NameOfPicksTheNumberedField) {
    EXPECT_EQ(NameOf(2, kFlashModeNames), "flashReady");
    EXPECT_EQ(NameOf(9, kFlashModeNames), "flashFailedNoPE");
    EXPECT_EQ(NameOf(0, kKindNames), "ecuFaults");
    EXPECT_EQ(NameOf(5, kDeviceNames), "ecuWeber11");
    EXPECT_EQ(NameOf(8, kStatusNames), "ecuCommLost");
    // Number 12 yields the bare text "ecu" instead of failing, while StatusName maps an unlisted
    // 15 to "UnknownState".
    EXPECT_EQ(NameOf(12, kStatusNames), "ecu");
    EXPECT_EQ(StatusName(14), "ecuWrongECU");
    EXPECT_EQ(StatusName(15), "UnknownState");
    // HexDump puts a space after each byte by default, and leaves the spaces out when the flag is
    // true.
    EXPECT_EQ(HexDump("\x0A\xFF"), "0A FF ");
    EXPECT_EQ(HexDump("\x0A\xFF", true), "0AFF");
}

} // namespace
} // namespace eculink::test
