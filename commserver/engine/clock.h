// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace eculink {

// A periodic timer on the engine's event loop, with the semantics of a form timer:
// enabling a disabled timer starts a fresh period, changing the interval of a running
// timer restarts it, and a tick never re-enters its own handler.
class Timer {
public:
    virtual ~Timer() = default;
    virtual void setInterval(int ms) = 0;
    virtual int interval() const = 0;
    virtual void setEnabled(bool enabled) = 0;
    virtual bool isEnabled() const = 0;
};

// Everything the engine knows of time. The engine runs on one event loop; waits that pump
// it let client calls, timer ticks and serial events run between protocol steps.
class Clock {
public:
    virtual ~Clock() = default;

    // The system millisecond tick: wraps at 2^32.
    virtual uint32_t tickMs() const = 0;
    // Monotonic time for deadlines and precise phases.
    virtual int64_t monotonicNs() const = 0;

    // Processes events until done() answers true or the deadline has passed.
    virtual void pumpUntil(int64_t deadlineNs, const std::function<bool()>& done) = 0;
    // Processes the events already due, without waiting.
    virtual void processPending() = 0;
    // A plain sleep to an absolute deadline: no event is processed meanwhile.
    virtual void sleepUntil(int64_t deadlineNs) = 0;
    // The same sleep where waking a little late costs nothing: it may skip the precise
    // finish sleepUntil pays for.
    virtual void napUntil(int64_t deadlineNs) { sleepUntil(deadlineNs); }

    virtual std::unique_ptr<Timer> createTimer(std::function<void()> onTick) = 0;
    // Runs fn once from the event loop after delayMs.
    virtual void post(int delayMs, std::function<void()> fn) = 0;
};

inline constexpr int64_t kNsPerMs = 1'000'000;

} // namespace eculink
