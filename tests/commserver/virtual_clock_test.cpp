// SPDX-License-Identifier: GPL-3.0-or-later
#include "virtual_clock.h"

#include <gtest/gtest.h>

#include <string>

namespace eculink {
namespace {

// sleepUntil runs the world callback at 5 ms but holds back the loop callback due at 6 ms. The
// loop callback runs only in the next runForMs, which ends at 11 ms.
TEST(VirtualClock, SleepLetsTheWorldMoveButDeliversNothingToTheLoop) {
    VirtualClock clock;
    std::string order;
    clock.atWorld(5 * kNsPerMs, [&] { order += "w"; });
    clock.atLoop(6 * kNsPerMs, [&] { order += "l"; });
    clock.sleepUntil(10 * kNsPerMs);
    EXPECT_EQ(order, "w");
    clock.runForMs(1);
    EXPECT_EQ(order, "wl");
    EXPECT_EQ(clock.monotonicNs(), 11 * kNsPerMs);
}

// The handler pumps 250 ms, more than two periods, inside every tick. The depth never goes above
// 1, so ticks falling due during the handler are not delivered into it.
TEST(VirtualClock, TimerTicksNeverReenterTheirHandler) {
    VirtualClock clock;
    int ticks = 0;
    int depth = 0;
    int deepest = 0;
    std::unique_ptr<Timer> timer;
    timer = clock.createTimer([&] {
        ++ticks;
        deepest = std::max(deepest, ++depth);
        clock.runForMs(250); // a handler that pumps through several periods
        --depth;
    });
    timer->setInterval(100);
    timer->setEnabled(true);
    clock.runForMs(1000);
    EXPECT_EQ(deepest, 1);
    EXPECT_GE(ticks, 3);
}

TEST(VirtualClock, TickWrapsAtThirtyTwoBits) {
    VirtualClock clock(0xFFFFFFF0u);
    // Adding 32 ms to 0xFFFFFFF0 overflows 32 bits, which leaves 0x10.
    clock.runForMs(32);
    EXPECT_EQ(clock.tickMs(), 0x10u);
}

} // namespace
} // namespace eculink
