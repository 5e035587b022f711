// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bytes.h"
#include "kline_frame.h"
#include "kwp_ids.h"

#include <cstdint>

namespace ecusim {

using eculink::Bytes;

// The older header scheme: 68 6A F1 requests, 48 6B answers, no length in the header.
inline bool IsLegacyRequestHead(const Bytes& head) {
    return head.size() >= 2 &&
           static_cast<uint8_t>(head[0]) == eculink::kwp::kLegacyRequestFormat &&
           static_cast<uint8_t>(head[1]) == eculink::kwp::kLegacyRequestTarget;
}
Bytes BuildLegacyReply(uint8_t source, const Bytes& data);

// The address mode in a format byte's top two bits; 01 is the exception mode of the
// legislated (CARB) header, which our ISO 14230 controllers do not speak.
inline constexpr uint8_t kFormatModeMask = 0xC0;
inline constexpr uint8_t kFormatCarbMode = 0x40;
inline bool IsCarbFormat(uint8_t format) {
    return (format & kFormatModeMask) == kFormatCarbMode;
}

// AccessTimingParameters: 83 03 P2min P2max P3min P3max P4min sets the given values,
// 83 01 goes back to the defaults. P2min, P3min and P4min count 0.5 ms, P2max 25 ms, P3max
// 250 ms.
inline constexpr uint8_t kTimingSetDefaults = 0x01;
inline constexpr uint8_t kTimingSetGiven = 0x03;
inline constexpr std::size_t kTimingSetGivenLength = 7;
inline constexpr int64_t kTimingHalfMsNs = 500'000;
inline constexpr int64_t kTimingP2MaxUnitNs = 25'000'000;
inline constexpr int64_t kTimingP3MaxUnitNs = 250'000'000;

} // namespace ecusim
