// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt_clock.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <cerrno>
#include <ctime>
#include <sys/prctl.h>

namespace eculink {

namespace {

int64_t nowNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

class QtTimer final : public Timer {
public:
    explicit QtTimer(std::function<void()> onTick) : onTick_(std::move(onTick)) {
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            // A tick never re-enters its own handler, even when the handler pumps the loop.
            if (inHandler_)
                return;
            inHandler_ = true;
            onTick_();
            inHandler_ = false;
        });
    }
    void setInterval(int ms) override { timer_.setInterval(ms); }
    int interval() const override { return timer_.interval(); }
    void setEnabled(bool enabled) override {
        if (enabled && !timer_.isActive())
            timer_.start();
        else if (!enabled)
            timer_.stop();
    }
    bool isEnabled() const override { return timer_.isActive(); }

private:
    std::function<void()> onTick_;
    QTimer timer_;
    bool inHandler_ = false;
};

} // namespace

QtClock::QtClock() {
    // The default timer slack of 50 us would stretch every phase of the wake-up pattern.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
}

uint32_t QtClock::tickMs() const {
    return static_cast<uint32_t>(nowNs() / kNsPerMs);
}

int64_t QtClock::monotonicNs() const {
    return nowNs();
}

void QtClock::pumpUntil(int64_t deadlineNs, const std::function<bool()>& done) {
    // One timer for the whole wait: it only has to end a wait that nothing else ends.
    QTimer wake;
    wake.setTimerType(Qt::PreciseTimer);
    wake.setSingleShot(true);
    bool started = false;
    while (!done()) {
        const int64_t remaining = deadlineNs - nowNs();
        if (remaining <= 0)
            return;
        if (!started || !wake.isActive())
            wake.start(static_cast<int>((remaining + kNsPerMs - 1) / kNsPerMs));
        started = true;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        lastPumpNs_ = nowNs();
    }
}

void QtClock::processPending() {
    // The request loop asks after every item it hands out, fourteen times within a fraction
    // of a millisecond after a reply: serving events once a millisecond is as prompt for
    // client calls and saves a system call per item. Waits pump on their own.
    constexpr int64_t kPumpSpacingNs = kNsPerMs;
    const int64_t now = nowNs();
    if (now - lastPumpNs_ < kPumpSpacingNs)
        return;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    lastPumpNs_ = nowNs();
}

void QtClock::sleepUntil(int64_t deadlineNs) {
    // Sleep to just short of the deadline, then spin: a wake-up from sleep comes a fraction
    // of a millisecond late, and the wake-up pattern's phases allow only one.
    constexpr int64_t kSpinNs = 300'000;
    napUntil(deadlineNs - kSpinNs);
    while (nowNs() < deadlineNs) {
    }
}

void QtClock::napUntil(int64_t deadlineNs) {
    timespec ts{static_cast<time_t>(deadlineNs / 1'000'000'000),
                static_cast<long>(deadlineNs % 1'000'000'000)};
    while (nowNs() < deadlineNs &&
           clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

std::unique_ptr<Timer> QtClock::createTimer(std::function<void()> onTick) {
    return std::make_unique<QtTimer>(std::move(onTick));
}

void QtClock::post(int delayMs, std::function<void()> fn) {
    QTimer::singleShot(delayMs, Qt::PreciseTimer, QCoreApplication::instance(), std::move(fn));
}

} // namespace eculink
