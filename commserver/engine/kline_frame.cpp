// SPDX-License-Identifier: GPL-3.0-or-later
#include "kline_frame.h"

#include "kwp_ids.h"

namespace eculink {

namespace {

// Unchecked read of one byte as unsigned; callers make sure i lies inside the buffer, as
// ExpectedLength and ParseFrame do through their size checks.
uint8_t at(const Bytes& bytes, std::size_t i) {
    return static_cast<uint8_t>(bytes[i]);
}

// A set bit among the top two means target and source bytes follow the format byte; the low six
// bits carry the data length.
constexpr uint8_t kAddressBits = 0xC0;
constexpr uint8_t kLengthBits = 0x3F;
constexpr uint8_t kPhysicalAddressing = 0x80;

} // namespace

// Wraps at 256 by keeping the low byte: 0x80, 0x10 and 0xF1 sum to 0x181, giving 0x81.
uint8_t Checksum(const Bytes& bytes) {
    unsigned sum = 0;
    for (char c : bytes)
        sum += static_cast<uint8_t>(c);
    return static_cast<uint8_t>(sum & 0xFF);
}

std::size_t ExpectedLength(const Bytes& head) {
    if (head.empty())
        return 0;
    const uint8_t format = at(head, 0);
    const std::size_t headerBytes = (format & kAddressBits) != 0 ? 3 : 1;
    const std::size_t length = format & kLengthBits;
    // Example: format 0x83 has address bits and length 3, so 3 header bytes, 3 data bytes and the
    // checksum make 7.
    if (length != 0)
        return headerBytes + length + 1;
    // With a zero length the size byte sits right after the header; until it has arrived the
    // length is unknown, and 0 asks for more bytes.
    if (head.size() <= headerBytes)
        return 0;
    // Example: format 0x80 with size byte 0x10 at index 3 gives 3 + 1 + 16 + 1 = 21.
    return headerBytes + 1 + at(head, headerBytes) + 1;
}

std::optional<Frame> ParseFrame(const Bytes& frame) {
    const std::size_t expected = ExpectedLength(frame);
    // The size must match exactly, so a caller cuts off trailing bytes of a following frame first.
    if (expected == 0 || frame.size() != expected)
        return std::nullopt;
    if (Checksum(frame.substr(0, frame.size() - 1)) != at(frame, frame.size() - 1))
        return std::nullopt;
    Frame parsed;
    parsed.format = at(frame, 0);
    std::size_t pos = 1;
    if ((parsed.format & kAddressBits) != 0) {
        parsed.target = at(frame, 1);
        parsed.source = at(frame, 2);
        pos = 3;
    }
    // Steps over the separate length byte when the format byte carries no length.
    if ((parsed.format & kLengthBits) == 0)
        ++pos;
    parsed.data = frame.substr(pos, frame.size() - 1 - pos);
    return parsed;
}

Bytes BuildFrame(uint8_t target, uint8_t source, const Bytes& data) {
    Bytes frame;
    // Example: two data bytes give format 0x82; 64 bytes give 0x80 followed by a length byte 0x40.
    if (data.size() <= kLengthBits) {
        frame = {static_cast<char>(kPhysicalAddressing | data.size()), static_cast<char>(target),
                 static_cast<char>(source)};
    } else {
        frame = {static_cast<char>(kPhysicalAddressing), static_cast<char>(target),
                 static_cast<char>(source), static_cast<char>(data.size())};
    }
    frame += data;
    frame += static_cast<char>(Checksum(frame));
    return frame;
}

Bytes BuildRequest(const Bytes& request, uint8_t target) {
    const uint8_t service = request.empty() ? uint8_t{0} : at(request, 0);
    Bytes frame;
    if (service == kwp::kStartCommunication && request.size() == 1)
        return BuildFrame(target, kwp::kTesterAddress, request);
    // TransferData always gets the separate length byte, even when short. Shorter requests put
    // their size alone in the format byte, whose top bits stay clear, so no address goes out.
    if (service == kwp::kTransferData || request.size() > kLengthBits)
        frame = {0, static_cast<char>(request.size())};
    else
        frame = {static_cast<char>(request.size())};
    frame += request;
    frame += static_cast<char>(Checksum(frame));
    return frame;
}

std::optional<std::size_t> EchoCollision(const Bytes& sent, const Bytes& echo) {
    // An echo shorter than what was sent counts as differing where it ends; echo bytes past the
    // sent length are not looked at.
    for (std::size_t i = 0; i < sent.size(); ++i)
        if (i >= echo.size() || echo[i] != sent[i])
            return i;
    return std::nullopt;
}

int ResponseCode(const Bytes& reply) {
    if (reply.empty())
        return 0;
    // The code is the third byte, after the negative marker and the refused service.
    if (at(reply, 0) == kwp::kNegativeResponse)
        return reply.size() < 3 ? 1 : at(reply, 2);
    // Negating keeps positive replies apart from codes: service 0x50 gives -80.
    return -at(reply, 0);
}

ExchangeStatus StatusOfCode(int code, const Bytes& retryList) {
    // Negative values come only from positive replies.
    if (code < 0)
        return statusPositive;
    return retryList.find(static_cast<char>(code)) != Bytes::npos ? statusWorking : statusNegative;
}

bool Exchange::positive() const {
    return replied() && byte(0) != kwp::kNegativeResponse;
}

} // namespace eculink
