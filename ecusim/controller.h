// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "kline_codec.h"
#include "kwp_ids.h"

#include <cstdint>
#include <vector>

namespace ecusim {

// One answer of a controller: its data (service byte first), how long after the request
// (or after the previous answer) it goes out, and the rate the controller uses afterwards.
struct Answer {
    Bytes data;
    int delayMs = -1; // -1: the ECU's reply delay P2
    int baudAfter = 0;
};

// The most data bytes one answer can carry: a frame's length byte holds 255 at most.
inline constexpr std::size_t kMaxAnswerData = 255;
// The most bytes a memory read can return beside its service byte.
inline constexpr int kMaxReadCount = static_cast<int>(kMaxAnswerData) - 1;

// A negative response: 7F, the service and the reason.
inline Bytes Negative(uint8_t sid, uint8_t code) {
    return eculink::MakeBytes({eculink::kwp::kNegativeResponse, sid, code});
}
inline std::vector<Answer> Reply(const Bytes& data, int baudAfter = 0) {
    return {{data, -1, baudAfter}};
}
inline std::vector<Answer> Refuse(uint8_t sid, uint8_t code) {
    return Reply(Negative(sid, code));
}

// A three-byte trouble-code record as the controllers store it: two code bytes and a
// status byte whose bits tell current or historic.
struct FaultRecord {
    uint8_t b1, b2, status;
};

// The behaviour of one controller model behind the K-line: what it answers to each
// request. Framing, timing, wake-up and injected faults are the ECU core's business.
class Controller {
public:
    virtual ~Controller() = default;
    virtual uint8_t address() const = 0;
    // Answers to an ISO 14230 request of an open session; none for silence.
    virtual std::vector<Answer> answer(const Bytes& request, int64_t nowMs) = 0;
    // Answers to a request with the older 68 6A F1 header (data without header).
    virtual std::vector<Answer> answerLegacy(const Bytes&, int64_t) { return {}; }
    // The header formats the controller speaks: ISO 14230, or the older 68 6A F1 one.
    virtual bool speaksIso14230() const { return true; }
    virtual bool speaksLegacyHeader() const { return false; }
    // A new session begins (after a wake-up and StartCommunication).
    virtual void onSessionStart() {}
    // The flash memory in address order, for the flash file; empty without flash.
    virtual Bytes flashMemory() const { return {}; }
    // The trouble codes it stores, to be changed while it runs; none for a controller
    // without a code memory.
    virtual std::vector<FaultRecord>* storedFaults() { return nullptr; }
};

} // namespace ecusim
