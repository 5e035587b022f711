#include "virtual_ecu.h"

#include "kwp_ids.h"

namespace ecusim {

using namespace eculink::kwp;

namespace {

constexpr int64_t kNsPerMs = 1'000'000;
// A pause longer than this inside a request drops the bytes gathered so far.
constexpr int64_t kInterByteLimitNs = 25 * kNsPerMs;
// Without a request for this long the controller ends the session.
constexpr int64_t kSessionTimeoutNs = 5000 * kNsPerMs;
// The older header carries no length: a quiet line ends its request.
constexpr int64_t kLegacyEndNs = 5 * kNsPerMs;
constexpr int64_t kWakeIdleNs = 50 * kNsPerMs;

} // namespace

VirtualEcu::VirtualEcu(EcuLine& line, std::unique_ptr<Controller> controller, EcuOptions options)
    : line_(line), controller_(std::move(controller)), options_(options) {}

void VirtualEcu::resetToDefaultRate() {
    inSession_ = false;
    line_.setEcuBaud(10400);
}

bool VirtualEcu::lineQuietForWakeUp() const {
    return line_.nowNs() - lastByteNs_ >= kWakeIdleNs;
}

bool VirtualEcu::takeCollision() {
    if (faults.collisions <= 0)
        return false;
    --faults.collisions;
    return true;
}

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
    rx_.clear();
}

void VirtualEcu::onByte(uint8_t byte) {
    if (!powered() || lowSinceNs_ >= 0)
        return;
    const int64_t now = line_.nowNs();
    if (!rx_.empty() && now - lastByteNs_ > kInterByteLimitNs)
        rx_.clear();
    if (rx_.empty())
        firstByteNs_ = now;
    const int64_t quietBefore = now - lastByteNs_;
    lastByteNs_ = now;
    if (rx_.empty())
        quietBeforeNs_ = quietBefore;
    rx_ += static_cast<char>(byte);
    if (rx_.size() > 300) {
        rx_.clear();
        return;
    }
    if (IsLegacyRequestHead(rx_)) {
        const uint64_t generation = ++generation_;
        line_.after(kLegacyEndNs, [this, generation] { checkLegacyEnd(generation); });
        return;
    }
    const std::size_t expected = eculink::ExpectedLength(rx_);
    if (expected != 0 && rx_.size() >= expected) {
        const Bytes message = rx_;
        rx_.clear();
        process(message);
    }
}

bool VirtualEcu::wokenFor(int64_t firstByteNs) const {
    if (options_.wakeByIdle)
        return quietBeforeNs_ >= kWakeIdleNs;
    if (wakeHighNs_ < 0)
        return false;
    const int64_t high = firstByteNs - wakeHighNs_;
    return wakeLowNs_ >= 23 * kNsPerMs && wakeLowNs_ <= 27 * kNsPerMs && high >= 23 * kNsPerMs &&
           high <= 60 * kNsPerMs;
}

void VirtualEcu::process(const Bytes& message) {
    ++generation_;
    const auto parsed = eculink::ParseFrame(message);
    if (!parsed || parsed->data.empty())
        return;
    if (parsed->target && *parsed->target != controller_->address() &&
        *parsed->target != kFunctionalAddress)
        return;
    const int64_t now = line_.nowNs();
    if (inSession_ && now - lastRequestNs_ > kSessionTimeoutNs)
        resetToDefaultRate();
    const auto sid = static_cast<uint8_t>(parsed->data[0]);
    if (sid == kStartCommunication) {
        if (!wokenFor(firstByteNs_))
            return;
        wakeHighNs_ = -1;
        inSession_ = true;
        controller_->onSessionStart();
    } else if (!inSession_) {
        return;
    }
    lastRequestNs_ = now;
    if (faults.silent)
        return;
    if (faults.busy > 0) {
        --faults.busy;
        send({{Negative(sid, kBusyRepeatRequest)}}, false);
        return;
    }
    if (faults.routineNotComplete > 0) {
        --faults.routineNotComplete;
        send({{Negative(sid, kRoutineNotComplete)}}, false);
        return;
    }
    auto answers = controller_->answer(parsed->data, now / kNsPerMs);
    if (sid == kStopCommunication && !answers.empty())
        inSession_ = false;
    if (faults.responsePending > 0 && !answers.empty()) {
        --faults.responsePending;
        answers.front().delayMs = 300;
        answers.insert(answers.begin(), Answer{Negative(sid, kResponsePending)});
    }
    send(std::move(answers), false);
}

void VirtualEcu::checkLegacyEnd(uint64_t generation) {
    if (generation != generation_ || !IsLegacyRequestHead(rx_))
        return;
    const Bytes message = rx_;
    rx_.clear();
    processLegacy(message);
}

void VirtualEcu::processLegacy(const Bytes& message) {
    ++generation_;
    if (message.size() < 5 ||
        eculink::Checksum(message.substr(0, message.size() - 1)) !=
            static_cast<uint8_t>(message.back()) ||
        faults.silent)
        return;
    send(controller_->answerLegacy(message.substr(3, message.size() - 4), nowMs()), true);
}

void VirtualEcu::send(std::vector<Answer> answers, bool legacy) {
    if (answers.empty())
        return;
    const uint64_t generation = generation_;
    Answer first = std::move(answers.front());
    answers.erase(answers.begin());
    const int delayMs = first.delayMs >= 0 ? first.delayMs : options_.p2Ms;
    line_.after(delayMs * kNsPerMs, [this, generation, first, answers, legacy]() mutable {
        if (generation != generation_ || !powered())
            return;
        Bytes bytes = legacy
                          ? BuildLegacyReply(controller_->address(), first.data)
                          : eculink::BuildFrame(kTesterAddress, controller_->address(), first.data);
        if (faults.badChecksums > 0) {
            --faults.badChecksums;
            bytes.back() = static_cast<char>(bytes.back() ^ 0x5A);
        }
        line_.transmit(bytes);
        if (first.baudAfter != 0)
            line_.setEcuBaud(first.baudAfter);
        send(std::move(answers), legacy);
    });
}

} // namespace ecusim
