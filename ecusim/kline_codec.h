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

} // namespace ecusim
