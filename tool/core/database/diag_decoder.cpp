// SPDX-License-Identifier: GPL-3.0-or-later
#include "database/diag_decoder.h"

namespace tolvar {

namespace {

// splitmix64: a well-mixed stream from any seed.
uint64_t next(uint64_t& state) {
    // Each call advances the state by a fixed step and mixes the result, giving the next 8 bytes
    // of key stream.
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

} // namespace

std::string DiagDecoder::DecodeBytes(const std::string& bytes, int32_t key1, int32_t key2) {
    std::string out = bytes;
    for (std::size_t block = 0; block * kBlockLength < out.size(); ++block) {
        // key1 fills the high 32 bits and key2 the low, XORed with a per-block multiple, so each
        // block has its own stream and can be decoded alone; block 0 starts from the keys as they
        // are.
        uint64_t state = (static_cast<uint64_t>(static_cast<uint32_t>(key1)) << 32 |
                          static_cast<uint32_t>(key2)) ^
                         (block * 0xD1B54A32D192ED03ull);
        const std::size_t end = std::min(out.size(), (block + 1) * kBlockLength);
        uint64_t word = 0;
        // A new 64-bit word is drawn every 8 bytes and is used from its low byte upward: byte 9 of
        // a block takes bits 8 to 15 of its second word. The last block may be shorter.
        for (std::size_t i = block * kBlockLength, k = 0; i < end; ++i, ++k) {
            if (k % 8 == 0)
                word = next(state);
            out[i] =
                static_cast<char>(static_cast<uint8_t>(out[i]) ^ ((word >> (8 * (k % 8))) & 0xFF));
        }
    }
    return out;
}

} // namespace tolvar
