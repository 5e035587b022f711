// SPDX-License-Identifier: GPL-3.0-or-later
#include "kline_codec.h"

namespace ecusim {

// Frames data in the older header scheme: format byte, target byte, the given source, the data,
// then a checksum over all the bytes before it.
Bytes BuildLegacyReply(uint8_t source, const Bytes& data) {
    Bytes message = eculink::MakeBytes(
        {eculink::kwp::kLegacyReplyFormat, eculink::kwp::kLegacyReplyTarget, source});
    message += data;
    message += static_cast<char>(eculink::Checksum(message));
    return message;
}

} // namespace ecusim
