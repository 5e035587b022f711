// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "clock.h"

namespace eculink {

// The engine's clock on the Qt event loop and the real monotonic clock. Waits pump the
// loop and return as soon as their condition holds after any event, so a reply is seen
// the moment its last byte has been read.
class QtClock final : public Clock {
public:
    QtClock();
    uint32_t tickMs() const override;
    int64_t monotonicNs() const override;
    void pumpUntil(int64_t deadlineNs, const std::function<bool()>& done) override;
    void sleepUntil(int64_t deadlineNs) override;
    void napUntil(int64_t deadlineNs) override;
    void processPending() override;
    std::unique_ptr<Timer> createTimer(std::function<void()> onTick) override;
    void post(int delayMs, std::function<void()> fn) override;

private:
    // When the loop last served its events.
    int64_t lastPumpNs_ = 0;
};

} // namespace eculink
