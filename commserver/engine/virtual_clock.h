// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "clock.h"

#include <map>
#include <utility>

namespace eculink {

// Simulated time for tests and benchmarks: a two-second watchdog scenario runs in
// microseconds and always the same way.
//
// Two kinds of scheduled work exist. World work (what a device on the line does) runs
// whenever time passes, even while the engine sleeps. Loop work (timer ticks, serial
// notifications, posted calls) runs only while the engine pumps its event loop, just as
// a real event loop delivers nothing during a plain sleep.
class VirtualClock final : public Clock {
public:
    explicit VirtualClock(uint32_t startTick = 1'000'000);
    ~VirtualClock() override;

    uint32_t tickMs() const override;
    int64_t monotonicNs() const override { return now_; }
    void pumpUntil(int64_t deadlineNs, const std::function<bool()>& done) override;
    void sleepUntil(int64_t deadlineNs) override;
    void processPending() override {
        pumpUntil(now_, [] { return false; });
    }
    std::unique_ptr<Timer> createTimer(std::function<void()> onTick) override;
    void post(int delayMs, std::function<void()> fn) override;

    void atWorld(int64_t whenNs, std::function<void()> fn);
    void atLoop(int64_t whenNs, std::function<void()> fn);

    // Test drivers: pump the event loop for a while, as an idle engine would.
    void runForMs(int64_t ms);
    void runUntil(const std::function<bool()>& done, int64_t maxMs);

private:
    struct Work {
        bool world;
        std::function<void()> fn;
    };
    using Key = std::pair<int64_t, uint64_t>;

    void schedule(int64_t whenNs, bool world, std::function<void()> fn);
    bool runNext(int64_t deadlineNs, bool worldOnly);

    uint32_t startTick_;
    int64_t now_ = 0;
    uint64_t sequence_ = 0;
    std::multimap<Key, Work> queue_;
};

} // namespace eculink
