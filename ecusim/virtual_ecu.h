// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "controller.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

namespace ecusim {

// When a byte was on the line: its start bit began at startNs, its stop bit ended at endNs.
struct LineSpan {
    int64_t startNs = 0;
    int64_t endNs = 0;
};

// What the ECU core needs of the line it hangs on.
class EcuLine {
public:
    virtual ~EcuLine() = default;
    virtual int64_t nowNs() const = 0;
    // Runs fn at the line time atNs (at once when that has passed).
    virtual void at(int64_t atNs, std::function<void()> fn) = 0;
    // Sends bytes at the ECU's current rate once the line is free; answers when the last
    // of them has left the line.
    virtual int64_t transmit(const Bytes& bytes) = 0;
    virtual void setEcuBaud(int baud) = 0;
};

// Faults injected on demand; counts apply to the next requests and run down.
struct Faults {
    bool noPower = false;       // no echo and no answer: cable unplugged or ignition off
    bool silent = false;        // echo, but the controller never answers
    int busy = 0;               // answers 7F sid 21 (busy, repeat request)
    int routineNotComplete = 0; // answers 7F sid 23
    int responsePending = 0;    // answers 7F sid 78 before the real answer
    int collisions = 0;         // corrupts one echo byte of a request
    int badChecksums = 0;       // sends an answer with a wrong checksum
};

// The reply delay P2 of a fresh session: inside the default window of 25 to 50 ms.
inline constexpr int kDefaultP2Ms = 30;

struct EcuOptions {
    int p2Ms = kDefaultP2Ms;
    // On a pseudo-terminal no break is seen: a quiet line as long as the wake-up pattern
    // then wakes the ECU.
    bool wakeByIdle = false;
    // Every timing or header fault makes the controller ignore the request, and each is
    // reported with what was measured.
    bool strict = false;
};

// The timing a session runs with: the defaults, or what AccessTimingParameters set.
struct SessionTiming {
    bool p2Set = false; // P2 kept inside [p2MinNs, p2MaxNs] once the tester set a window
    int64_t p2MinNs = 0;
    int64_t p2MaxNs = 0;
    int64_t p3MinNs = 0;                  // these families need no pause before a request
    int64_t p3MaxNs = 5000LL * 1'000'000; // without a request for this long the session ends
};

// The controller's K-line interface: assembles requests from bytes as they complete on
// the wire, checks the checksum, the address, the header, the wake-up and the tester's
// timing, hands requests to the controller and sends its answers after the reply delay.
// All timing is taken from the line times of the bytes, never from when they are handled.
class VirtualEcu {
public:
    VirtualEcu(EcuLine& line, std::unique_ptr<Controller> controller, EcuOptions options = {});

    // A byte the tester sent has completed on the wire.
    void onByte(uint8_t byte, LineSpan span);
    // The tester pulls the line low (break) or releases it.
    void onLineLevel(bool low);

    // The line echoes only while the controller is powered.
    bool powered() const { return !faults.noPower; }
    // Whether the echo of the next byte is to be corrupted (a collision).
    bool takeCollision();

    // Back to the default rate with no session, as after a wake-up or a session time-out.
    void resetToDefaultRate();
    // Whether a byte starting at startNs follows a quiet line long enough for a wake-up.
    bool lineQuietForWakeUp(int64_t startNs) const;

    Controller& controller() { return *controller_; }
    bool inSession() const { return inSession_; }
    const SessionTiming& timing() const { return timing_; }
    // The reply delay P2 the controller keeps now: its own, inside a window the tester set.
    int replyDelayMs() const;

    Faults faults;
    // Told of every fault a strict controller ignores a request for.
    std::function<void(const std::string&)> onViolation;

private:
    void process(const Bytes& message, int64_t endNs);
    void processLegacy(const Bytes& message, int64_t endNs);
    void checkLegacyEnd(uint64_t generation);
    bool wokenForStart();
    bool headerSpoken(const eculink::Frame& frame);
    bool pauseKept();
    void applyTiming(const Bytes& request);
    void send(std::vector<Answer> answers, bool legacy, int64_t fromNs);
    // Strict: reports the fault and answers true (ignore the request); otherwise false.
    bool violation(const std::string& what);
    int64_t lastActivityEndNs() const { return std::max(lastByteEndNs_, lastAnswerEndNs_); }

    EcuLine& line_;
    std::unique_ptr<Controller> controller_;
    EcuOptions options_;
    SessionTiming timing_;

    Bytes rx_;
    int64_t firstByteStartNs_ = 0;
    int64_t lastByteEndNs_ = -1'000'000'000'000;
    int64_t lastAnswerEndNs_ = -1'000'000'000'000;
    int64_t quietBeforeNs_ = 0;
    int64_t lowSinceNs_ = -1;
    int64_t wakeLowNs_ = 0;
    int64_t wakeHighNs_ = -1;
    bool inSession_ = false;
    int64_t lastRequestNs_ = 0;
    uint64_t generation_ = 0;
};

} // namespace ecusim
