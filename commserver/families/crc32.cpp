// SPDX-License-Identifier: GPL-3.0-or-later
#include "crc32.h"

#include <array>

namespace eculink {

namespace {

// Builds the byte-wise lookup table at compile time. Each entry starts as its index and is shifted
// right eight times, and the reflected polynomial is XORed in whenever the bit shifted out is 1.
constexpr std::array<uint32_t, 256> makeTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}

constexpr auto kTable = makeTable();

} // namespace

// Each input byte is XORed into the low byte of the running value, which picks a table entry that
// is then XORed with the value shifted right by 8. An empty block returns running unchanged, so a
// long image can be fed block by block by passing each result on.
uint32_t AddCrc32S(const Bytes& block, uint32_t running) {
    for (char c : block)
        running = kTable[(running ^ static_cast<uint8_t>(c)) & 0xFF] ^ (running >> 8);
    return running;
}

} // namespace eculink
