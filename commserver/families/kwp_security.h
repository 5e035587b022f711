// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// The secrets both ends of a programming session share: the access word of the Weber seed
// request and each family's seed-to-key function. Kept in this one place for the comm
// server and the simulated controllers, so both sides always agree.
namespace eculink {

inline constexpr const char* kWeberAccessWord = "TOLVARKW";

// Weber family: a 32-bit seed gives a 32-bit key.
constexpr uint32_t WeberKey(uint32_t seed) {
    const uint32_t mixed = seed ^ 0x5A3C96E1u;
    return ((mixed << 7) | (mixed >> 25)) + 0x01234567u;
}

// Kokusan: a 16-bit seed gives a 32-bit key.
constexpr uint32_t KokusanKey(uint16_t seed) {
    const uint32_t spread = static_cast<uint32_t>(seed) * 0x00012F1Bu + 0x9E37u;
    return spread ^ 0xA5A5C3C3u;
}

} // namespace eculink
