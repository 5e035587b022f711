// SPDX-License-Identifier: GPL-3.0-or-later
#include "bytes.h"

#include <cstdio>

namespace eculink {

std::string Hex2(uint8_t value) {
    static constexpr char digits[] = "0123456789ABCDEF";
    // The high nibble comes first: 0xA5 gives "A5".
    return {digits[value >> 4], digits[value & 0x0F]};
}

std::string HexDump(const Bytes& bytes, bool compact) {
    std::string out;
    // Two characters per byte, or three with the blank.
    out.reserve(bytes.size() * (compact ? 2 : 3));
    for (char c : bytes) {
        out += Hex2(static_cast<uint8_t>(c));
        if (!compact)
            out += ' ';
    }
    return out;
}

std::string HexNumber(uint32_t value) {
    char buffer[16];
    // A 32-bit value needs at most eight digits plus the terminator, which fits in 16.
    std::snprintf(buffer, sizeof buffer, "%X", value);
    return buffer;
}

Bytes MakeBytes(std::initializer_list<int> values) {
    Bytes out;
    out.reserve(values.size());
    for (int v : values)
        out += static_cast<char>(v);
    return out;
}

Bytes Be32(uint32_t value) {
    // 0x12345678 gives the bytes 12 34 56 78.
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
            static_cast<char>(value >> 8), static_cast<char>(value)};
}

uint32_t ReadBe32(const Bytes& bytes, std::size_t at) {
    uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = value << 8 | static_cast<uint8_t>(bytes.at(at + i));
    return value;
}

} // namespace eculink
