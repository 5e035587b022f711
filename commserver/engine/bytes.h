// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

namespace eculink {

// A byte string: one char per byte (0..255). Lengths and positions count bytes.
using Bytes = std::string;

// Two upper-case hexadecimal digits.
std::string Hex2(uint8_t value);

// Hex2 of every byte, each followed by a blank unless compact.
std::string HexDump(const Bytes& bytes, bool compact = false);

// Upper-case hexadecimal digits of a number, without padding.
std::string HexNumber(uint32_t value);

// Bytes from values 0..255: MakeBytes({0x21, 0xA0}).
Bytes MakeBytes(std::initializer_list<int> values);

// Four bytes, most significant first, and back.
Bytes Be32(uint32_t value);
uint32_t ReadBe32(const Bytes& bytes, std::size_t at);

} // namespace eculink
