#include "kline_codec.h"

namespace ecusim {

namespace {
uint8_t at(const Bytes& bytes, std::size_t i) {
    return static_cast<uint8_t>(bytes[i]);
}
} // namespace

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
    const bool addressed = (format & 0xC0) != 0;
    const std::size_t length = format & 0x3F;
    const std::size_t headerBytes = addressed ? 3 : 1;
    if (length != 0)
        return headerBytes + length + 1;
    // A separate length byte follows the header.
    if (head.size() <= headerBytes)
        return 0;
    return headerBytes + 1 + at(head, headerBytes) + 1;
}

std::optional<Message> ParseMessage(const Bytes& message) {
    const std::size_t expected = ExpectedLength(message);
    if (expected == 0 || message.size() != expected)
        return std::nullopt;
    if (Checksum(message.substr(0, message.size() - 1)) != at(message, message.size() - 1))
        return std::nullopt;
    Message parsed;
    parsed.format = at(message, 0);
    std::size_t pos = 1;
    if ((parsed.format & 0xC0) != 0) {
        parsed.target = at(message, 1);
        parsed.source = at(message, 2);
        pos = 3;
    }
    if ((parsed.format & 0x3F) == 0)
        ++pos;
    parsed.data = message.substr(pos, message.size() - 1 - pos);
    return parsed;
}

Bytes BuildMessage(uint8_t target, uint8_t source, const Bytes& data) {
    Bytes message;
    if (data.size() <= 63) {
        message = {static_cast<char>(0x80 | data.size()), static_cast<char>(target),
                   static_cast<char>(source)};
    } else {
        message = {static_cast<char>(0x80), static_cast<char>(target), static_cast<char>(source),
                   static_cast<char>(data.size())};
    }
    message += data;
    message += static_cast<char>(Checksum(message));
    return message;
}

Bytes BuildLegacyReply(uint8_t source, const Bytes& data) {
    Bytes message = {static_cast<char>(0x48), static_cast<char>(0x6B), static_cast<char>(source)};
    message += data;
    message += static_cast<char>(Checksum(message));
    return message;
}

} // namespace ecusim
