#include "kline_codec.h"

namespace ecusim {

Bytes BuildLegacyReply(uint8_t source, const Bytes& data) {
    Bytes message = {static_cast<char>(0x48), static_cast<char>(0x6B), static_cast<char>(source)};
    message += data;
    message += static_cast<char>(eculink::Checksum(message));
    return message;
}

} // namespace ecusim
