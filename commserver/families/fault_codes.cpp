// SPDX-License-Identifier: GPL-3.0-or-later
#include "fault_codes.h"

namespace eculink {

std::string GetOneFaultCode(ecuDevices device, uint8_t b1, uint8_t b2, uint8_t status) {
    // Kokusan tests status bit 0x40, the other devices bit 0x20. When the bit is set the letter is
    // 'C', otherwise 'H'.
    char letter = (status & (device == ecuKokusan ? 0x40 : 0x20)) ? 'C' : 'H';
    if (device == ecuWeberM7 || device == ecuDelphi)
        letter = "NHIC"[(status >> 5) & 3];
    std::string code(1, letter);
    if (device == ecuWeberM7)
        return code + Hex2(b1) + Hex2(b2);
    if (device == ecuDelphi)
        return code + Hex2(b2) + Hex2(b1);
    // The other devices use b2 followed by the low five status bits. For example, b2 0x12 with
    // status 0x25 on a Weber7A gives "C1205".
    return code + Hex2(b2) + Hex2(static_cast<uint8_t>(status & 0x1F));
}

std::string ExtractWeberFaults(ecuDevices device, const Bytes& reply, bool& mismatch) {
    const std::size_t count = reply.size() >= 2 ? static_cast<uint8_t>(reply[1]) : 0;
    // Only whole 3-byte records are counted. For example, a 9-byte reply that announces 3 has
    // (9-2)/3 = 2 records present, so mismatch is set and 2 codes are decoded.
    const std::size_t present = reply.size() >= 2 ? (reply.size() - 2) / 3 : 0;
    mismatch = reply.size() < 2 || count * 3 != reply.size() - 2;
    std::string text;
    for (std::size_t i = 0; i < std::min(count, present); ++i) {
        const std::size_t at = 2 + 3 * i;
        text += GetOneFaultCode(device, static_cast<uint8_t>(reply[at]),
                                static_cast<uint8_t>(reply[at + 1]),
                                static_cast<uint8_t>(reply[at + 2])) +
                "/";
    }
    return text;
}

int32_t BytesToLong(const Bytes& bytes, bool mostSignificantFirst) {
    if (bytes.empty() || bytes.size() > 4)
        return 0;
    uint32_t sum = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // With mostSignificantFirst the first byte gets the highest shift, so {12 34} gives
        // 0x1234; otherwise it gives 0x3412. Four bytes with the top bit set come out negative.
        const std::size_t k = mostSignificantFirst ? bytes.size() - 1 - i : i;
        sum |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])) << (8 * k);
    }
    return static_cast<int32_t>(sum);
}

} // namespace eculink
