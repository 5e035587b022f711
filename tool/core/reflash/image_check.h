// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

namespace tolvar {

// How an update's image is checked before it is written (the vehicle's ChecksumMethod).
enum class ChecksumMethod : int {
    // The image is written unchecked.
    None = 0,
    // The 16-bit sum of four 64 KiB pages, as the older controllers keep it.
    PageSums = 1,
    // The CRC-32 of the first CRCSize bytes.
    LeadingCrc = 2,
    // The CRC-32 of a 512 KiB image in the controller's address order (page 80, page 81 from
    // the end of the image, then pages 82..87).
    AddressOrderCrc = 3,
};

// A method the vehicle database gives as text or as a number no check has: no image may be
// written on it.
inline constexpr int kUnreadableChecksumMethod = -1;

struct ImageCheck {
    enum Outcome { NoCheck, Value, TooShort, UnknownMethod } Result = NoCheck;
    uint32_t Computed = 0;
};

// The image's check value by the method; TooShort when the image lacks bytes the method
// covers (such an image is refused like a damaged one), UnknownMethod for a method that is
// none of the above.
ImageCheck CheckImage(int method, const std::string& image, int64_t crcSize);

} // namespace tolvar
