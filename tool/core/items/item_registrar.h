// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ecu_enums.h"

#include <cstdint>

namespace tolvar {

// The comm-server members the item loader uses; the binding forwards them over D-Bus and
// tests record them.
class ItemRegistrar {
public:
    virtual ~ItemRegistrar() = default;
    virtual void ClearItems() = 0;
    virtual void AddItem(int16_t itemNum, int32_t addr, int16_t size, int32_t kind) = 0;
};

// Registers nothing: loading a vehicle while no comm server exists.
class NullRegistrar final : public ItemRegistrar {
public:
    void ClearItems() override {}
    void AddItem(int16_t, int32_t, int16_t, int32_t) override {}
};

} // namespace tolvar
