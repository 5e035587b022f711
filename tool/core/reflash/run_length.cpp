// SPDX-License-Identifier: GPL-3.0-or-later
#include "reflash/run_length.h"

namespace tolvar {

namespace {

// Both the marker and the count that follows it are four bytes long, so a coded run always takes
// eight bytes.
constexpr std::size_t kMarkerLength = 4;
constexpr std::size_t kCountLength = 4;

// Checks the length before reading, so a fill byte near the end of the input counts as a literal
// and does not read past the string.
bool markerAt(const std::string& coded, std::size_t at, char fill) {
    if (at + kMarkerLength > coded.size())
        return false;
    for (std::size_t k = 0; k < kMarkerLength; ++k)
        if (coded[at + k] != fill)
            return false;
    return true;
}

} // namespace

std::optional<std::string> ExpandRuns(const std::string& coded, uint8_t fill, std::size_t limit) {
    const char f = static_cast<char>(fill);
    std::string image;
    std::size_t at = 0;
    while (at < coded.size()) {
        if (!markerAt(coded, at, f)) {
            // Each literal is checked against limit before it is added, so the image never grows
            // past limit.
            if (image.size() >= limit)
                return std::nullopt;
            image.push_back(coded[at++]);
            continue;
        }
        if (at + kMarkerLength + kCountLength > coded.size())
            return std::nullopt;
        uint64_t count = 0;
        for (std::size_t k = 0; k < kCountLength; ++k)
            count = count << 8 | static_cast<uint8_t>(coded[at + kMarkerLength + k]);
        // Both sides are within range because the image is never longer than limit. A count of
        // zero is accepted and adds nothing.
        if (count > limit - image.size())
            return std::nullopt;
        image.append(static_cast<std::size_t>(count), f);
        at += kMarkerLength + kCountLength;
    }
    return image;
}

std::string CompressRuns(const std::string& image, uint8_t fill) {
    const char f = static_cast<char>(fill);
    std::string coded;
    std::size_t at = 0;
    while (at < image.size()) {
        std::size_t run = 0;
        while (at + run < image.size() && image[at + run] == f)
            ++run;
        // Because the run is counted to its end, a shorter run of fill bytes is never followed by
        // another fill byte. It therefore cannot be misread as a marker. For example, with fill
        // 0xFF, "A" then six 0xFF then "B" becomes "A", four 0xFF, 00 00 00 06, "B".
        if (run >= kMarkerLength) {
            coded.append(kMarkerLength, f);
            for (int shift = 24; shift >= 0; shift -= 8)
                coded.push_back(static_cast<char>((run >> shift) & 0xFF));
            at += run;
        } else if (run > 0) {
            coded.append(run, f);
            at += run;
        } else {
            coded.push_back(image[at++]);
        }
    }
    return coded;
}

} // namespace tolvar
