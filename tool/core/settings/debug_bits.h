// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace tolvar {

// DebugMode bits.
inline bool DebugAny(uint32_t bits) {
    // True when any DebugMode bit is set.
    return bits != 0;
}
inline bool DebugCommServer(uint32_t bits) {
    // Only when all eight low bits are set; any of them clear, as in 0x7F, is off.
    return (bits & 0xFF) == 0xFF;
}
inline bool DebugPlainVehicleDb(uint32_t bits) {
    return (bits & (1u << 16)) != 0;
}
inline bool DebugPlainDiagnosticDb(uint32_t bits) {
    return (bits & (1u << 17)) != 0;
}
inline bool DebugPlainTextDb(uint32_t bits) {
    return (bits & (1u << 18)) != 0;
}
inline bool DebugExtraDisplays(uint32_t bits) {
    return (bits & (1u << 20)) != 0;
}

} // namespace tolvar
