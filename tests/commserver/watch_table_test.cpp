// SPDX-License-Identifier: GPL-3.0-or-later
#include "watch_table.h"

#include <gtest/gtest.h>

#include <string>

namespace eculink {
namespace {

// Runs scan steps the way a request loop does and writes what each served: an item
// number, or "i" for an idle step.
std::string scan(WatchTable& table, int steps) {
    std::string served;
    // A step counts only when it idles or serves a due item. Visiting an index that is not due or
    // not registered leaves step unchanged and scans on.
    for (int step = 0; step < steps;) {
        table.nextWatchItem();
        if (table.watchIndex == 0) {
            served += "i";
            ++step;
        } else if (table.isDue()) {
            served += std::to_string(table.watchIndex);
            // Setting nothingPolled to false tells the table that this step sent a request, as a
            // request loop does after polling.
            table.nothingPolled = false;
            ++step;
        }
    }
    return served;
}

TEST(WatchTableScan, EmptyTableIdlesAndKeepsTheCycleAtZero) {
    WatchTable table;
    EXPECT_EQ(scan(table, 3), "iii");
    // With nothing registered, every step idles and the cycle counter never advances.
    EXPECT_EQ(table.watchCycle, 0);
}

TEST(WatchTableScan, UnregisteredGapsAreVisitedAndSkipped) {
    WatchTable table;
    table.AddItem(1, 0, 1, ecuData);
    table.AddItem(3, 0, 1, ecuData);
    table.Watch(1, 1);
    table.Watch(3, 1);
    EXPECT_EQ(table.maxItemNum, 3);
    // Number 2 is never added but is still visited, because maxItemNum is 3. It is skipped without
    // using a step, so items 1 and 3 simply alternate.
    EXPECT_EQ(scan(table, 6), "131313");
}

TEST(WatchTableScan, PriorityTwoAlternatesWithAnIdleStep) {
    WatchTable table;
    table.AddItem(1, 0, 1, ecuData);
    table.Watch(1, 2);
    // Cycle 0 reads, cycle 1 finds nothing due and idles, cycle 2 reads again.
    EXPECT_EQ(scan(table, 5), "1i1i1");
}

TEST(WatchTableScan, NegativePriorityActsAsItsMagnitude) {
    WatchTable minus;
    WatchTable plus;
    for (auto* table : {&minus, &plus}) {
        table->AddItem(1, 0, 1, ecuData);
        table->AddItem(2, 0, 1, ecuData);
        table->Watch(1, 1);
    }
    minus.Watch(2, -3);
    plus.Watch(2, 3);
    // A priority of -3 gives the same twelve-step sequence as 3, so only the magnitude decides how
    // often the item is due.
    EXPECT_EQ(scan(minus, 12), scan(plus, 12));
}

TEST(WatchTableScan, RedefiningAnItemSwitchesItOff) {
    WatchTable table;
    table.AddItem(1, 0, 1, ecuData);
    table.Watch(1, 1);
    // Adding item 1 again with a new address and size resets its priority to 0, leaving no item
    // active.
    table.AddItem(1, 0x44, 2, ecuData);
    EXPECT_EQ(table.entry(1).Priority, 0);
    EXPECT_EQ(table.NumActive(), 0);
}

TEST(WatchTableScan, ClearingDuringPollingIdlesTheNextStep) {
    WatchTable table;
    table.AddItem(1, 0, 1, ecuData);
    table.Watch(1, 1);
    EXPECT_EQ(scan(table, 2), "11");
    // Clearing the table between steps turns the next step into an idle one, and resets item 1's
    // kind to ecuIdle.
    table.ClearItems();
    EXPECT_EQ(scan(table, 1), "i");
    EXPECT_EQ(table.entry(1).kind, ecuIdle);
}

} // namespace
} // namespace eculink
