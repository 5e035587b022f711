#pragma once

#include "bytes.h"

#include <cstdint>
#include <optional>

namespace ecusim {

using eculink::Bytes;

inline constexpr uint8_t kTesterAddress = 0xF1;

// Sum of all bytes modulo 256.
uint8_t Checksum(const Bytes& bytes);

// The whole length of an ISO 14230-2 message (header, data, checksum) once enough of its
// head is known; 0 while more bytes are needed.
std::size_t ExpectedLength(const Bytes& head);

struct Message {
    uint8_t format = 0;
    std::optional<uint8_t> target;
    std::optional<uint8_t> source;
    Bytes data;
};

// A complete message with a correct checksum, or nothing.
std::optional<Message> ParseMessage(const Bytes& message);

// A physically addressed message from source to target, with the length in the format byte
// up to 63 data bytes and in a separate length byte above that.
Bytes BuildMessage(uint8_t target, uint8_t source, const Bytes& data);

// The older header scheme: 68 6A F1 requests, 48 6B answers, no length in the header.
inline bool IsLegacyRequestHead(const Bytes& head) {
    return head.size() >= 2 && static_cast<uint8_t>(head[0]) == 0x68 &&
           static_cast<uint8_t>(head[1]) == 0x6A;
}
Bytes BuildLegacyReply(uint8_t source, const Bytes& data);

} // namespace ecusim
