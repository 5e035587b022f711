// SPDX-License-Identifier: GPL-3.0-or-later
#include "virtual_clock.h"

#include <algorithm>

namespace eculink {

namespace {

// The state lives in a shared_ptr that scheduled ticks hold only weakly, so ticks queued for a
// destroyed timer find nothing and return.
class VirtualTimer final : public Timer {
public:
    VirtualTimer(VirtualClock& clock, std::function<void()> onTick)
        : clock_(clock), state_(std::make_shared<State>()) {
        state_->onTick = std::move(onTick);
    }
    ~VirtualTimer() override { state_->alive = false; }

    // A zero or negative interval becomes 1 ms. An enabled timer restarts its period from now, and
    // the earlier chain is dropped by the new generation.
    void setInterval(int ms) override {
        state_->interval = std::max(ms, 1);
        if (state_->enabled)
            arm();
    }
    int interval() const override { return state_->interval; }
    void setEnabled(bool enabled) override {
        if (enabled == state_->enabled)
            return;
        state_->enabled = enabled;
        // Bumped on disable too, so a tick already queued finds a stale generation and does
        // nothing.
        ++state_->generation;
        if (enabled)
            arm();
    }
    bool isEnabled() const override { return state_->enabled; }

private:
    struct State {
        std::function<void()> onTick;
        int interval = 1000;
        bool enabled = false;
        bool alive = true;
        bool inHandler = false;
        uint64_t generation = 0;
    };

    void arm() {
        const uint64_t generation = ++state_->generation;
        schedule(state_, clock_, clock_.monotonicNs() + state_->interval * kNsPerMs, generation);
    }

    static void schedule(const std::shared_ptr<State>& state, VirtualClock& clock, int64_t when,
                         uint64_t generation) {
        std::weak_ptr<State> weak = state;
        // The next tick is queued before onTick runs, so the period holds even when onTick pumps
        // the loop. A tick that arrives while onTick is still running is skipped, but the chain
        // goes on.
        clock.atLoop(when, [weak, &clock, generation] {
            auto s = weak.lock();
            if (!s || !s->alive || !s->enabled || s->generation != generation)
                return;
            schedule(s, clock, clock.monotonicNs() + s->interval * kNsPerMs, generation);
            if (s->inHandler)
                return;
            s->inHandler = true;
            s->onTick();
            s->inHandler = false;
        });
    }

    VirtualClock& clock_;
    std::shared_ptr<State> state_;
};

} // namespace

VirtualClock::VirtualClock(uint32_t startTick) : startTick_(startTick) {}

VirtualClock::~VirtualClock() = default;

// For example, a startTick of 1'000'000 and now_ of 2.5 s give 1'002'500; the result wraps as
// uint32_t.
uint32_t VirtualClock::tickMs() const {
    return startTick_ + static_cast<uint32_t>(now_ / kNsPerMs);
}

void VirtualClock::schedule(int64_t whenNs, bool world, std::function<void()> fn) {
    // The sequence number breaks ties, so work due at the same time runs in the order it was
    // scheduled.
    queue_.emplace(Key{whenNs, sequence_++}, Work{world, std::move(fn)});
}

void VirtualClock::atWorld(int64_t whenNs, std::function<void()> fn) {
    schedule(whenNs, true, std::move(fn));
}

void VirtualClock::atLoop(int64_t whenNs, std::function<void()> fn) {
    schedule(whenNs, false, std::move(fn));
}

void VirtualClock::post(int delayMs, std::function<void()> fn) {
    atLoop(now_ + std::max(delayMs, 0) * kNsPerMs, std::move(fn));
}

std::unique_ptr<Timer> VirtualClock::createTimer(std::function<void()> onTick) {
    return std::make_unique<VirtualTimer>(*this, std::move(onTick));
}

// Runs at most one item: the earliest due by the deadline, skipping loop work when worldOnly is
// set. Time never goes backward, so overdue work runs at the current now_.
bool VirtualClock::runNext(int64_t deadlineNs, bool worldOnly) {
    for (auto it = queue_.begin(); it != queue_.end() && it->first.first <= deadlineNs; ++it) {
        if (worldOnly && !it->second.world)
            continue;
        now_ = std::max(now_, it->first.first);
        // The work is moved out and erased before it runs, because it may schedule more work or
        // pump a nested loop that changes queue_.
        auto fn = std::move(it->second.fn);
        queue_.erase(it);
        fn();
        return true;
    }
    return false;
}

// done is checked before each item. When it turns true, now_ stays at the last item's time rather
// than jumping to the deadline.
void VirtualClock::pumpUntil(int64_t deadlineNs, const std::function<bool()>& done) {
    while (!done()) {
        if (!runNext(deadlineNs, false)) {
            now_ = std::max(now_, deadlineNs);
            return;
        }
    }
}

void VirtualClock::sleepUntil(int64_t deadlineNs) {
    // Runs only world work; loop work stays queued for the next pump.
    while (runNext(deadlineNs, true)) {
    }
    now_ = std::max(now_, deadlineNs);
}

void VirtualClock::runForMs(int64_t ms) {
    pumpUntil(now_ + ms * kNsPerMs, [] { return false; });
}

void VirtualClock::runUntil(const std::function<bool()>& done, int64_t maxMs) {
    pumpUntil(now_ + maxMs * kNsPerMs, done);
}

} // namespace eculink
