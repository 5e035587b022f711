// SPDX-License-Identifier: GPL-3.0-or-later
#include "kokusan_controller.h"
#include "link_fixture.h"

#include <fstream>

namespace eculink::test {
namespace {

// The controller is the Kokusan model in the given state. `connect` turns on debug mode before
// connecting, which is when the comm-drops file is written.
class KokusanLink : public LinkTest {
protected:
    explicit KokusanLink(ecusim::ControllerState state = ecusim::ControllerState::Normal)
        : LinkTest(ecuKokusan, state) {}
    void connect() {
        server.setDebugMode(true);
        connectAsClient();
    }
};

// Item 4 asks for two bytes from offset 9 of a ten-byte table, so it reaches past the end. It must
// never produce data.
TEST_F(KokusanLink, CombinesTheIdentificationAndPollsTablesFromOffsetZero) {
    server.AddItem(1, 0x000000, 2, ecuData); // table 0, offset 0: engine speed
    server.AddItem(2, 0x000009, 1, ecuData); // the tenth byte of table 0: flags
    server.AddItem(3, 0x000000, 3, ecuData); // three bytes: the first two count
    server.AddItem(4, 0x000009, 2, ecuData); // beyond the table's end
    server.AddItem(5, 0, 1, ecuFaults);
    for (int16_t item = 1; item <= 5; ++item)
        server.Watch(item, 1);
    connect();
    // A successful connect reports ready, then initializing, then comm OK, in that order.
    EXPECT_EQ(events.statuses(), (std::vector<int>{ecuReady, ecuInitializing, ecuCommOK}));
    EXPECT_EQ(server.idHardware(), "\x81"
                                   "EC8-2011-SDI");
    EXPECT_EQ(server.idSoftware(), "\x82"
                                   "SW 3.07");
    // The customer identification is three parts joined in order, each keeping its own leading
    // byte.
    EXPECT_EQ(server.idCustomer(), "\x83"
                                   "K71234567"
                                   "\x84"
                                   "-A"
                                   "\x85"
                                   "-KX");

    runFor(1500);
    // `flags` starts at -1 so that the check below proves item 2 was delivered at least once.
    int rpm = 0, flags = -1, firstTwo = 0;
    for (const auto& d : named("NewData")) {
        EXPECT_NE(d.item, 4);
        if (d.item == 1)
            rpm = d.number;
        if (d.item == 2)
            flags = d.number;
        if (d.item == 3)
            firstTwo = d.number;
    }
    EXPECT_GT(rpm, 1000);
    EXPECT_LT(rpm, 5000);
    EXPECT_GE(flags, 0);
    EXPECT_GT(firstTwo, 1000);
    EXPECT_EQ(named("NewFaults").front().text, "C1303/H2105/");
    // The client's bad request is reported (in the comm-drops file) and polling goes on.
    std::ifstream drops(thread.trace.filePath("commDrops_ALL-", true));
    const std::string dump((std::istreambuf_iterator<char>(drops)),
                           std::istreambuf_iterator<char>());
    // The out-of-range item is written to the comm-drops file with the table's real size, while
    // the other items keep being polled.
    EXPECT_NE(dump.find("*** BAD DATA REQUEST FROM CLIENT! ***"), std::string::npos);
    EXPECT_NE(dump.find("Table size is only 10 bytes."), std::string::npos);
}

// Clearing faults and active test 0x90 each answer with a single event whose number is 1.
TEST_F(KokusanLink, ClearingAndActiveTests) {
    connect();
    server.ClearFaults();
    runFor(500);
    ASSERT_EQ(named("FaultsCleared").size(), 1u);
    EXPECT_EQ(named("FaultsCleared")[0].number, 1);
    server.command(0x90);
    runFor(500);
    ASSERT_EQ(named("CommandComplete").size(), 1u);
    EXPECT_EQ(named("CommandComplete")[0].number, 1);
}

class ErasedKokusanLink : public KokusanLink {
protected:
    ErasedKokusanLink() : KokusanLink(ecusim::ControllerState::Erased) {}
};

// An erased controller gets placeholder identification strings, and the link ends with
// `ecuFinished` rather than comm OK.
TEST_F(ErasedKokusanLink, MustBeReprogrammed) {
    connect();
    EXPECT_EQ(server.idHardware(), "EC8-Unkn");
    EXPECT_EQ(server.idSoftware(), "Erased--");
    EXPECT_EQ(events.statuses().back(), ecuFinished);
}

} // namespace
} // namespace eculink::test
