// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "kline_codec.h"

#include <cstdint>

namespace ecusim {

// A controller's flash: erasing sets bytes to FF, programming can only clear bits, as in
// real flash cells. Addresses are the controller's own.
class FlashMemory {
public:
    FlashMemory(uint32_t base, uint32_t size, Bytes initial);

    uint32_t base() const { return base_; }
    uint32_t size() const { return static_cast<uint32_t>(cells_.size()); }
    bool contains(uint32_t address, uint32_t length) const;
    void erase(uint32_t address, uint32_t length);
    // Programs bytes at address; false when outside the memory.
    bool program(uint32_t address, const Bytes& data);
    Bytes read(uint32_t address, uint32_t length) const;
    const Bytes& cells() const { return cells_; }
    uint32_t crc(uint32_t address, uint32_t length) const;

private:
    uint32_t base_;
    Bytes cells_;
};

// Deterministic program bytes for a factory image: the same for the same seed and size.
Bytes FactoryImage(uint32_t size, uint32_t seed);

} // namespace ecusim
