// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace tolvar {

// The largest image an update may expand to: eight times the biggest controller flash, so a
// damaged count never fills the memory.
inline constexpr std::size_t kMaxExpandedImage = 4 * 1024 * 1024;

// Run-length coding of image files: a run of the fill byte F is stored as F F F F and a
// 32-bit big-endian count; every other byte is literal. Nothing for a damaged file: a marker
// without its four count bytes, or runs that would expand beyond limit.
std::optional<std::string> ExpandRuns(const std::string& coded, uint8_t fill,
                                      std::size_t limit = kMaxExpandedImage);
// The coded form: every run of four or more fill bytes becomes a marker.
std::string CompressRuns(const std::string& image, uint8_t fill);

} // namespace tolvar
