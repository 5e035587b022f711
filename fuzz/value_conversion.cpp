// SPDX-License-Identifier: GPL-3.0-or-later
// Raw values as any server on the bus may send them, and display formats as any database
// may hold them: hexadecimal text decoded, numbers written with a pattern and read back.
#include "conversion/value_conversion.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, std::size_t size) {
    using namespace tolvar;
    const std::string text(reinterpret_cast<const char*>(bytes), size);
    HexPairsToText(text);
    NumberOf(text);
    double number = 0;
    if (size >= sizeof number) {
        std::memcpy(&number, bytes, sizeof number);
        const std::string pattern = text.substr(sizeof number);
        NumberOf(FormatNumber(number, pattern));
        ValueText(number);
    }
    int32_t raw = 0;
    if (size >= sizeof raw) {
        std::memcpy(&raw, bytes, sizeof raw);
        FormatBCD1Code(raw);
        FormatRevHex(raw);
        DecodeLSC(raw);
    }
    return 0;
}
