// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bytes.h"

#include <cstdint>

namespace eculink {

// The standard CRC-32 (reflected polynomial EDB88320). AddCrc32S folds a block into a
// running value without the final complement; start at FFFFFFFF and complement at the end.
uint32_t AddCrc32S(const Bytes& block, uint32_t running);
inline uint32_t Crc32(const Bytes& data) {
    return ~AddCrc32S(data, 0xFFFFFFFFu);
}

} // namespace eculink
