// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bytes.h"

#include <cstdint>
#include <optional>

// ISO 14230 framing and reply unpacking as pure functions: the message layer, the simulated
// controllers and the tests share them, and none needs a line or a thread.
namespace eculink {

// Sum of all bytes modulo 256: the last byte of every frame.
uint8_t Checksum(const Bytes& bytes);

// The whole length of a frame (header, data, checksum) once enough of its head is known; 0
// while more bytes are needed. The format byte's top bits tell whether target and source
// follow; its low six bits give the data length, or 0 when a separate length byte follows.
std::size_t ExpectedLength(const Bytes& head);

struct Frame {
    uint8_t format = 0;
    std::optional<uint8_t> target;
    std::optional<uint8_t> source;
    Bytes data;
};

// A complete frame with a correct checksum, or nothing.
std::optional<Frame> ParseFrame(const Bytes& frame);

// A physically addressed frame from source to target, with the length in the format byte up
// to 63 data bytes and in a separate length byte above that.
Bytes BuildFrame(uint8_t target, uint8_t source, const Bytes& data);

// The tester's frame of a request: StartCommunication goes physically addressed to target;
// the others carry no address, TransferData and requests over 63 bytes with a separate
// length byte.
Bytes BuildRequest(const Bytes& request, uint8_t target);

// Where the line's echo first differs from what was sent; nothing when it matches.
std::optional<std::size_t> EchoCollision(const Bytes& sent, const Bytes& echo);

// The response code of a reply: the code of a negative reply (1 when it is cut short), the
// service byte negated for a positive one, 0 for none.
int ResponseCode(const Bytes& reply);

// How an exchange ended.
enum ExchangeStatus {
    statusWorking = 0,
    statusPositive = 1,
    statusNegative = 2,
    statusNoEcho = 3,
};

// A response code's status: a positive reply, a negative code the request is repeated for
// (one of retryList), or a refusal.
ExchangeStatus StatusOfCode(int code, const Bytes& retryList);

// The outcome of one request: its status, the last reply (service byte first, no header or
// checksum) and whether the last wait for the line ran out.
struct Exchange {
    ExchangeStatus status = statusWorking;
    Bytes reply;
    bool timedOut = false;

    bool replied() const { return !timedOut && !reply.empty(); }
    bool positive() const;
    // The reply's byte at i, 0 past its end.
    uint8_t byte(std::size_t i) const {
        return i < reply.size() ? static_cast<uint8_t>(reply[i]) : uint8_t{0};
    }
};

} // namespace eculink
