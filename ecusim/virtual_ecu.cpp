// SPDX-License-Identifier: GPL-3.0-or-later
#include "virtual_ecu.h"

#include "kwp_ids.h"

#include <algorithm>
#include <cstdio>

namespace ecusim {

using namespace eculink::kwp;

namespace {

// Options and answers count in milliseconds while line times are in nanoseconds, so this converts
// between the two.
constexpr int64_t kNsPerMs = 1'000'000;
// The longest pause inside a request: a strict controller holds the tester to P4max, the
// lenient one allows some slack before it drops the bytes gathered so far.
constexpr int64_t kInterByteLimitNs = 20 * kNsPerMs;
constexpr int64_t kLenientInterByteLimitNs = 25 * kNsPerMs;
// The older header carries no length: a quiet line ends its request.
constexpr int64_t kLegacyEndNs = 5 * kNsPerMs;
// A buffer that grows past this many bytes without completing a request is dropped in onByte, so
// noise never grows rx_ without bound.
constexpr std::size_t kLongestMessage = 300;
// The wake-up pattern: the line low for 25 ms, then high for 25 ms up to StartCommunication.
constexpr int64_t kWakePhaseNs = 25 * kNsPerMs;
// Strict phases must lie within 24 to 26 ms; an idle line counts as a whole pattern from 49 ms on
// (2 × 25 − 1).
constexpr int64_t kWakeToleranceNs = 1 * kNsPerMs;
// The lenient controller takes phases from 23 to 27 ms, and a high phase up to 60 ms.
constexpr int64_t kLenientPhaseToleranceNs = 2 * kNsPerMs;
constexpr int64_t kLenientHighLimitNs = 60 * kNsPerMs;

// Formats a span for violation messages with one decimal, e.g. 20'500'000 ns gives "20.5 ms".
std::string Ms(int64_t ns) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f ms", static_cast<double>(ns) / kNsPerMs);
    return text;
}

std::string Hex(uint8_t byte) {
    char text[4];
    std::snprintf(text, sizeof text, "%02X", byte);
    return text;
}

// Inclusive at both ends: with target 25 ms and tolerance 1 ms, 24.0 and 26.0 ms pass but 26.1 ms
// does not.
bool Within(int64_t value, int64_t target, int64_t tolerance) {
    return value >= target - tolerance && value <= target + tolerance;
}

} // namespace

// Keeps a reference to the line, which must outlive this object; the controller is owned here.
VirtualEcu::VirtualEcu(EcuLine& line, std::unique_ptr<Controller> controller, EcuOptions options)
    : line_(line), controller_(std::move(controller)), options_(options) {}

// Drops the session and any negotiated timing and puts the ECU side of the line back to 10400
// baud, so the next StartCommunication is heard at the default rate.
void VirtualEcu::resetToDefaultRate() {
    inSession_ = false;
    timing_ = {};
    line_.setEcuBaud(10400);
}

// Both the tester's bytes and the ECU's answers count as activity: with activity ending at 100 ms,
// a byte starting at 149 ms passes (49 ≥ 49) but one at 148.9 ms does not.
bool VirtualEcu::lineQuietForWakeUp(int64_t startNs) const {
    return startNs - lastActivityEndNs() >= 2 * kWakePhaseNs - kWakeToleranceNs;
}

// Each true result uses up one injected collision; with none left nothing changes.
bool VirtualEcu::takeCollision() {
    if (faults.collisions <= 0)
        return false;
    --faults.collisions;
    return true;
}

// Lenient mode neither reports nor refuses, so callers combine the result with their own checks;
// strict mode calls the hook if one is set and always refuses.
bool VirtualEcu::violation(const std::string& what) {
    if (!options_.strict)
        return false;
    if (onViolation)
        onViolation(what);
    return true;
}

// A break records its start; the release measures the low phase and marks where the high phase
// begins, which wokenForStart compares with the first byte of StartCommunication.
void VirtualEcu::onLineLevel(bool low) {
    const int64_t now = line_.nowNs();
    if (low) {
        lowSinceNs_ = now;
        return;
    }
    if (lowSinceNs_ >= 0) {
        wakeLowNs_ = now - lowSinceNs_;
        wakeHighNs_ = now;
        // A wake-up pattern is a level, heard whatever rate the controller was at.
        resetToDefaultRate();
    }
    lowSinceNs_ = -1;
    // Bytes gathered before or during a break belong to no request, even on a release with no
    // recorded low.
    rx_.clear();
}

// Bytes are ignored while unpowered or while the line is held low; a request completes by the
// length its header announces, or for the legacy header by a 5 ms quiet line.
void VirtualEcu::onByte(uint8_t byte, LineSpan span) {
    if (!powered() || lowSinceNs_ >= 0)
        return;
    if (!rx_.empty()) {
        // Measured from the previous stop bit to this start bit: a 22 ms gap drops the partial
        // request only in strict mode, where it is reported; a 26 ms gap always drops it.
        const int64_t gap = span.startNs - lastByteEndNs_;
        // A pause past the lenient limit ends an incomplete message for any controller (the
        // cable test's burst is one); only the pauses a strict one alone refuses are reported.
        if (gap > kLenientInterByteLimitNs ||
            (gap > kInterByteLimitNs &&
             violation("request dropped: tester inter-byte gap " + Ms(gap) + " after " +
                       std::to_string(rx_.size()) + " bytes (at most 20 ms)")))
            rx_.clear();
    }
    // The first byte fixes the times later used for the P3 and wake-up checks.
    if (rx_.empty()) {
        firstByteStartNs_ = span.startNs;
        quietBeforeNs_ = span.startNs - lastActivityEndNs();
    }
    lastByteEndNs_ = span.endNs;
    rx_ += static_cast<char>(byte);
    if (rx_.size() > kLongestMessage) {
        rx_.clear();
        return;
    }
    // Each legacy byte bumps the generation, so only the task scheduled by the latest byte can end
    // the request; earlier ones find a stale generation.
    if (IsLegacyRequestHead(rx_)) {
        const uint64_t generation = ++generation_;
        line_.at(span.endNs + kLegacyEndNs, [this, generation] { checkLegacyEnd(generation); });
        return;
    }
    // A zero from ExpectedLength is treated as not yet complete, so the byte just waits for more.
    const std::size_t expected = eculink::ExpectedLength(rx_);
    if (expected != 0 && rx_.size() >= expected) {
        // Copied and cleared before processing, so the next byte starts a fresh request.
        const Bytes message = rx_;
        rx_.clear();
        process(message, span.endNs);
    }
}

bool VirtualEcu::wokenForStart() {
    if (options_.wakeByIdle) {
        // A pseudo-terminal shows no line level: the quiet line of the pattern is all there is.
        if (quietBeforeNs_ >= 2 * kWakePhaseNs - kWakeToleranceNs)
            return true;
        violation("StartCommunication ignored: the line was quiet only " + Ms(quietBeforeNs_) +
                  " before it (a wake-up takes 50 ms)");
        return false;
    }
    // wakeHighNs_ is reset after each accepted StartCommunication, so one pattern opens one
    // session.
    if (wakeHighNs_ < 0) {
        violation("StartCommunication ignored: no wake-up pattern before it");
        return false;
    }
    // The high phase runs from the release to the start bit of the request's first byte.
    const int64_t high = firstByteStartNs_ - wakeHighNs_;
    if (Within(wakeLowNs_, kWakePhaseNs, kWakeToleranceNs) &&
        Within(high, kWakePhaseNs, kWakeToleranceNs))
        return true;
    // Lenient accepts a 23 to 27 ms low phase and a 23 to 60 ms high phase, e.g. low 26.5 and high
    // 40 ms; strict refuses and reports anything outside 24 to 26 ms each.
    const bool lenientOk = Within(wakeLowNs_, kWakePhaseNs, kLenientPhaseToleranceNs) &&
                           high >= kWakePhaseNs - kLenientPhaseToleranceNs &&
                           high <= kLenientHighLimitNs;
    const std::string measured = "StartCommunication ignored: wake-up low " + Ms(wakeLowNs_) +
                                 ", high " + Ms(high) + " (25 ms +-1 each)";
    return options_.strict ? !violation(measured) : lenientOk;
}

// An ISO 14230 controller takes every format but the CARB one; otherwise only strict mode refuses
// the request.
bool VirtualEcu::headerSpoken(const eculink::Frame& frame) {
    if (controller_->speaksIso14230() && !IsCarbFormat(frame.format))
        return true;
    return !violation("request ignored: header format " + Hex(frame.format) +
                      " is not spoken by this controller");
}

// Measured from the end of the last answer to the start of the request; with the default p3MinNs
// of zero, any pause passes.
bool VirtualEcu::pauseKept() {
    const int64_t pause = firstByteStartNs_ - lastAnswerEndNs_;
    if (pause >= timing_.p3MinNs)
        return true;
    return !violation("request ignored: P3 " + Ms(pause) + " after the last answer (at least " +
                      Ms(timing_.p3MinNs) + ")");
}

// Byte 1 picks defaults or a window from bytes 2 to 5, e.g. a P2min byte of 50 gives 50 ×
// kTimingHalfMsNs; other subfunctions change nothing.
void VirtualEcu::applyTiming(const Bytes& request) {
    const auto at = [&](std::size_t i) { return static_cast<int64_t>(uint8_t(request[i])); };
    if (request.size() >= 2 && static_cast<uint8_t>(request[1]) == kTimingSetDefaults) {
        timing_ = {};
    } else if (request.size() >= kTimingSetGivenLength &&
               static_cast<uint8_t>(request[1]) == kTimingSetGiven) {
        timing_.p2Set = true;
        timing_.p2MinNs = at(2) * kTimingHalfMsNs;
        timing_.p2MaxNs = at(3) * kTimingP2MaxUnitNs;
        timing_.p3MinNs = at(4) * kTimingHalfMsNs;
        timing_.p3MaxNs = at(5) * kTimingP3MaxUnitNs;
    }
}

// Example: p2Ms 30 inside a 5 to 20 ms window gives 20 ms; a clamped value that is not whole
// milliseconds rounds up, so 20.5 ms gives 21.
int VirtualEcu::replyDelayMs() const {
    if (!timing_.p2Set)
        return options_.p2Ms;
    const int64_t p2 =
        std::clamp<int64_t>(options_.p2Ms * kNsPerMs, timing_.p2MinNs, timing_.p2MaxNs);
    return static_cast<int>((p2 + kNsPerMs - 1) / kNsPerMs);
}

// The generation bump cancels pending answers and legacy end checks of earlier requests before any
// check can refuse this one.
void VirtualEcu::process(const Bytes& message, int64_t endNs) {
    ++generation_;
    const auto parsed = eculink::ParseFrame(message);
    if (!parsed || parsed->data.empty() || !headerSpoken(*parsed))
        return;
    // Frames without a target, or to the functional address, reach this controller; other physical
    // addresses are dropped silently.
    if (parsed->target && *parsed->target != controller_->address() &&
        *parsed->target != kFunctionalAddress)
        return;
    // Idle past P3max (5 s by default), the session falls back before this request is judged, so
    // only a new StartCommunication is then answered.
    if (inSession_ && endNs - lastRequestNs_ > timing_.p3MaxNs)
        resetToDefaultRate();
    const auto sid = static_cast<uint8_t>(parsed->data[0]);
    if (sid == kStartCommunication) {
        if (!wokenForStart())
            return;
        wakeHighNs_ = -1;
        inSession_ = true;
        timing_ = {};
        controller_->onSessionStart();
    } else if (!inSession_ || !pauseKept()) {
        return;
    }
    // Only accepted requests restart the P3max clock.
    lastRequestNs_ = endNs;
    if (faults.silent)
        return;
    // Busy and routine-not-complete faults answer in the controller's place, and the controller
    // never sees the request.
    if (faults.busy > 0) {
        --faults.busy;
        send({{Negative(sid, kBusyRepeatRequest)}}, false, endNs);
        return;
    }
    if (faults.routineNotComplete > 0) {
        --faults.routineNotComplete;
        send({{Negative(sid, kRoutineNotComplete)}}, false, endNs);
        return;
    }
    auto answers = controller_->answer(parsed->data, endNs / kNsPerMs);
    if (sid == kStopCommunication && !answers.empty())
        inSession_ = false;
    // The real answer is due 300 ms after the pending reply has left the line, since send chains
    // each answer from the end of the one before.
    if (faults.responsePending > 0 && !answers.empty()) {
        --faults.responsePending;
        answers.front().delayMs = 300;
        answers.insert(answers.begin(), Answer{Negative(sid, kResponsePending)});
    }
    // The answer goes out with the timing in force; a new timing counts from the next request.
    for (auto& a : answers)
        if (a.delayMs < 0)
            a.delayMs = replyDelayMs();
    // Applied after the delays above were fixed, and only on a positive reply, so this reply still
    // keeps the old P2.
    if (sid == kAccessTimingParameters && !answers.empty() && !answers.front().data.empty() &&
        static_cast<uint8_t>(answers.front().data[0]) == PositiveReply(sid))
        applyTiming(parsed->data);
    send(std::move(answers), false, endNs);
}

// Runs 5 ms after a legacy byte; a later byte or a processed request makes the generation stale.
void VirtualEcu::checkLegacyEnd(uint64_t generation) {
    if (generation != generation_ || !IsLegacyRequestHead(rx_))
        return;
    const Bytes message = rx_;
    rx_.clear();
    // The request ends at its last byte's stop bit, not at the moment this task runs.
    processLegacy(message, lastByteEndNs_);
}

// Needs at least five bytes, the last being the checksum of the rest; the payload drops three
// header bytes and the checksum, so 7 bytes give 3 from index 3.
void VirtualEcu::processLegacy(const Bytes& message, int64_t endNs) {
    ++generation_;
    if (message.size() < 5 ||
        eculink::Checksum(message.substr(0, message.size() - 1)) !=
            static_cast<uint8_t>(message.back()) ||
        faults.silent)
        return;
    if (!controller_->speaksLegacyHeader()) {
        violation("request ignored: header format " + Hex(kLegacyRequestFormat) +
                  " is not spoken by this controller");
        return;
    }
    auto answers =
        controller_->answerLegacy(message.substr(3, message.size() - 4), endNs / kNsPerMs);
    for (auto& a : answers)
        if (a.delayMs < 0)
            a.delayMs = replyDelayMs();
    send(std::move(answers), true, endNs);
}

// Schedules only the first answer; its task sends it and then schedules the rest from when its
// last byte leaves, so answers never overlap. A new request or a power loss stops the chain
// through the captured generation.
void VirtualEcu::send(std::vector<Answer> answers, bool legacy, int64_t fromNs) {
    if (answers.empty())
        return;
    const uint64_t generation = generation_;
    Answer first = std::move(answers.front());
    answers.erase(answers.begin());
    // The reply delay counts on the line from the end of the request (or of the last
    // answer), whenever this process gets round to it.
    const int64_t dueNs = fromNs + first.delayMs * kNsPerMs;
    line_.at(dueNs, [this, generation, first, answers, legacy]() mutable {
        if (generation != generation_ || !powered())
            return;
        Bytes bytes = legacy
                          ? BuildLegacyReply(controller_->address(), first.data)
                          : eculink::BuildFrame(kTesterAddress, controller_->address(), first.data);
        // Alters the final byte, the checksum, of one answer per fault count.
        if (faults.badChecksums > 0) {
            --faults.badChecksums;
            bytes.back() = static_cast<char>(bytes.back() ^ 0x5A);
        }
        lastAnswerEndNs_ = line_.transmit(bytes);
        // The new rate applies after this answer, which went out at the old rate.
        if (first.baudAfter != 0)
            line_.setEcuBaud(first.baudAfter);
        send(std::move(answers), legacy, lastAnswerEndNs_);
    });
}

} // namespace ecusim
