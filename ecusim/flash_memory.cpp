// SPDX-License-Identifier: GPL-3.0-or-later
#include "flash_memory.h"

#include "crc32.h"

namespace ecusim {

FlashMemory::FlashMemory(uint32_t base, uint32_t size, Bytes initial)
    : base_(base), cells_(std::move(initial)) {
    // Cells past the initial image are filled with 0xFF, the erased state; a longer image is cut
    // to size.
    cells_.resize(size, '\xFF');
}

bool FlashMemory::contains(uint32_t address, uint32_t length) const {
    // The 64-bit sum avoids wrap-around, and the subtraction happens only after address >= base_.
    return address >= base_ && address - base_ + uint64_t{length} <= cells_.size();
}

void FlashMemory::erase(uint32_t address, uint32_t length) {
    // A range outside the memory is silently left as it is.
    if (contains(address, length))
        std::fill_n(cells_.begin() + (address - base_), length, '\xFF');
}

bool FlashMemory::program(uint32_t address, const Bytes& data) {
    if (!contains(address, static_cast<uint32_t>(data.size())))
        return false;
    for (std::size_t i = 0; i < data.size(); ++i)
        cells_[address - base_ + i] = static_cast<char>(cells_[address - base_ + i] & data[i]);
    return true;
}

Bytes FlashMemory::read(uint32_t address, uint32_t length) const {
    if (!contains(address, length))
        return {};
    // Out of range gives empty bytes, so crc then covers no data.
    return cells_.substr(address - base_, length);
}

uint32_t FlashMemory::crc(uint32_t address, uint32_t length) const {
    return eculink::Crc32(read(address, length));
}

Bytes FactoryImage(uint32_t size, uint32_t seed) {
    Bytes image(size, '\0');
    uint32_t state = seed;
    for (auto& byte : image) {
        // A linear congruential step; its top byte makes each cell, so the same seed always gives
        // the same image.
        state = state * 1664525u + 1013904223u;
        byte = static_cast<char>(state >> 24);
    }
    return image;
}

} // namespace ecusim
