#pragma once

#include <cstdint>
#include <string>

namespace eculink {

// A byte string: one char per byte (0..255). Lengths and positions count bytes.
using Bytes = std::string;

// Two upper-case hexadecimal digits.
std::string Hex2(uint8_t value);

// Hex2 of every byte, each followed by a blank unless compact.
std::string HexDump(const Bytes& bytes, bool compact = false);

} // namespace eculink
