// SPDX-License-Identifier: GPL-3.0-or-later
// An image checked before it is written. First byte: the check method as a signed number;
// the next two: CRCSize (big-endian); the rest is the image. Only the three methods give a
// value, the method 0 none, every other number is refused; the leading CRC is the CRC of
// the bytes it covers.
#include "reflash/image_check.h"
#include "crc32.h"
#include "fuzz_check.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, std::size_t size) {
    using tolvar::ImageCheck;
    if (size < 3)
        return 0;
    const int method = static_cast<int8_t>(bytes[0]);
    const int64_t crcSize = bytes[1] << 8 | bytes[2];
    const std::string image(reinterpret_cast<const char*>(bytes + 3), size - 3);
    const ImageCheck check = tolvar::CheckImage(method, image, crcSize);
    FUZZ_CHECK((check.Result == ImageCheck::UnknownMethod) == (method < 0 || method > 3));
    FUZZ_CHECK((check.Result == ImageCheck::NoCheck) == (method == 0));
    if (method == 2 && check.Result == ImageCheck::Value)
        FUZZ_CHECK(check.Computed ==
                   eculink::Crc32(image.substr(0, static_cast<std::size_t>(crcSize))));
    return 0;
}
