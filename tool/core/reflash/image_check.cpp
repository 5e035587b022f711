// SPDX-License-Identifier: GPL-3.0-or-later
#include "reflash/image_check.h"

#include "crc32.h"

namespace tolvar {

namespace {

constexpr std::size_t kPage = 0x10000;
constexpr std::size_t kPageSumPages = 4;
// Page 28 counts from 8000 on, without the 128 bytes at 8080..80FF.
constexpr std::size_t kFirstPageFrom = 0x8000;
constexpr std::size_t kSkippedFrom = 0x8080;
constexpr std::size_t kSkippedTo = 0x8100;
constexpr std::size_t kAddressOrderImage = 8 * kPage;

ImageCheck pageSums(const std::string& image) {
    // The four pages must all be present. The sum covers 0x8000 through 0x3FFFF, leaving out the
    // 128 bytes from 0x8080, so 229248 bytes are added. Anything after the fourth page is ignored.
    if (image.size() < kPageSumPages * kPage)
        return {ImageCheck::TooShort, 0};
    uint32_t sum = 0;
    for (std::size_t at = kFirstPageFrom; at < kPageSumPages * kPage; ++at) {
        if (at >= kSkippedFrom && at < kSkippedTo)
            continue;
        sum += static_cast<uint8_t>(image[at]);
    }
    // Only the low 16 bits are kept, so a sum of 0x12345 gives 0x2345.
    return {ImageCheck::Value, sum & 0xFFFF};
}

ImageCheck addressOrderCrc(const std::string& image) {
    if (image.size() < kAddressOrderImage)
        return {ImageCheck::TooShort, 0};
    // The last page starts at 0x70000. The CRC runs over the first page, then that last page, then
    // pages 1 to 6 (0x10000 to 0x6FFFF). It starts from all ones and is inverted at the end. Bytes
    // beyond 512 KiB are not covered.
    const std::size_t lastPage = kAddressOrderImage - kPage;
    uint32_t running = eculink::AddCrc32S(image.substr(0, kPage), 0xFFFFFFFFu);
    running = eculink::AddCrc32S(image.substr(lastPage, kPage), running);
    running = eculink::AddCrc32S(image.substr(kPage, lastPage - kPage), running);
    return {ImageCheck::Value, ~running};
}

} // namespace

ImageCheck CheckImage(int method, const std::string& image, int64_t crcSize) {
    switch (static_cast<ChecksumMethod>(method)) {
    case ChecksumMethod::PageSums:
        return pageSums(image);
    case ChecksumMethod::LeadingCrc:
        // A negative crcSize, or one larger than the image, counts as too short.
        if (crcSize < 0 || static_cast<uint64_t>(crcSize) > image.size())
            return {ImageCheck::TooShort, 0};
        return {ImageCheck::Value,
                eculink::Crc32(image.substr(0, static_cast<std::size_t>(crcSize)))};
    case ChecksumMethod::AddressOrderCrc:
        return addressOrderCrc(image);
    case ChecksumMethod::None:
        // A default ImageCheck means NoCheck with a Computed value of 0.
        return {};
    }
    return {ImageCheck::UnknownMethod, 0};
}

} // namespace tolvar
