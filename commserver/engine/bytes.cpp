#include "bytes.h"

namespace eculink {

std::string Hex2(uint8_t value) {
    static constexpr char digits[] = "0123456789ABCDEF";
    return {digits[value >> 4], digits[value & 0x0F]};
}

std::string HexDump(const Bytes& bytes, bool compact) {
    std::string out;
    out.reserve(bytes.size() * (compact ? 2 : 3));
    for (char c : bytes) {
        out += Hex2(static_cast<uint8_t>(c));
        if (!compact)
            out += ' ';
    }
    return out;
}

} // namespace eculink
