// SPDX-License-Identifier: GPL-3.0-or-later
// A run-length coded image file. First byte: the fill byte; the rest is the coded image.
// The expansion never passes its limit, and an expanded image coded again expands to itself.
#include "reflash/run_length.h"
#include "fuzz_check.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, std::size_t size) {
    if (size == 0)
        return 0;
    constexpr std::size_t kLimit = 1 << 20;
    const uint8_t fill = bytes[0];
    const std::string coded(reinterpret_cast<const char*>(bytes + 1), size - 1);
    const auto image = tolvar::ExpandRuns(coded, fill, kLimit);
    if (!image)
        return 0;
    FUZZ_CHECK(image->size() <= kLimit);
    FUZZ_CHECK(tolvar::ExpandRuns(tolvar::CompressRuns(*image, fill), fill, kLimit) == *image);
    return 0;
}
