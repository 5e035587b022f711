// SPDX-License-Identifier: GPL-3.0-or-later
#include "conversion/value_conversion.h"

#include <cmath>
#include <cstdio>

#include <charconv>

namespace tolvar {

namespace {

// Uppercase hexadecimal without leading zeros: 10 gives "A", 0 gives "0".
std::string hexNoPad(uint32_t value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%X", value);
    return buffer;
}

std::vector<std::string> split(const std::string& text, char separator) {
    // There is always at least one part: "" gives one empty part, and "a;;b" gives "a", "", "b".
    std::vector<std::string> parts(1);
    for (char c : text) {
        if (c == separator)
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

} // namespace

float ValueConverter::TableLookup(const std::string& name, int32_t index) const {
    for (const auto& table : model_.ConversionTables)
        if (table.name == name)
            return index >= 0 && index <= 255 ? table.values[static_cast<std::size_t>(index)] : 0;
    return 0;
}

ShownValue ValueConverter::ConvertValue(const RequestItem& item, const RawData& raw) const {
    ShownValue value;
    if (const auto* text = std::get_if<std::string>(&raw)) {
        // Raw text is decoded from hex pairs only for the Special String conversion, showing
        // kBadData when a pair is not hexadecimal; other text passes through.
        if (item.ConversionType == "Special" && item.ConversionName == "String")
            value = HexPairsToText(*text).value_or(kBadData);
        else
            value = *text;
    } else {
        int32_t number = std::get<int32_t>(raw);
        const int bits = 8 * item.DataBytes;
        // Sign extension for items narrower than 32 bits: one byte of 0xF0 (240) has bit 7 set, so
        // the bits above 8 are filled, giving -16. Widths of 0 or 32 and more are left alone.
        if (item.Signed && bits > 0 && bits < 32 && (number >> (bits - 1) & 1))
            number = static_cast<int32_t>(static_cast<uint32_t>(number) | (~0u << bits));
        const std::string& type = item.ConversionType;
        // The mask is built in 64 bits, so testing bit 31 does not overflow.
        if (type == "Bitmap")
            value = (static_cast<int64_t>(number) & (int64_t{1} << item.BitPos)) != 0;
        else if (type == "Equation")
            value = item.UseSecondConversion ? number * item.Multiplier2 + item.Offset2
                                             : number * item.Multiplier + item.offset;
        else if (type == "Table")
            value = static_cast<double>(TableLookup(item.ConversionName, number));
        else if (type == "RevHex")
            value = FormatRevHex(number);
        else if (type == "Special" && item.ConversionName == "LSC")
            value = DecodeLSC(number);
        else if (type == "Special" && item.ConversionName == "HEX")
            value = hexNoPad(static_cast<uint32_t>(number));
        else if (type == "BCD" && item.ConversionName == "BCD1")
            value = FormatBCD1Code(number);
        else
            value = static_cast<int64_t>(number);
        // Only equation and table results go to the unit converter, with the metric units then the
        // English units, and only while the item shows English units that differ from the metric
        // ones.
        if ((type == "Equation" || type == "Table") && item.Units == item.EnglishUnits &&
            item.EnglishUnits != item.MetricUnits)
            value =
                units_.ConvertUnits(std::get<double>(value), item.MetricUnits, item.EnglishUnits);
    }
    // Without a format the value keeps its kind; with one, numbers become formatted text while
    // flags and texts stay as they are.
    if (item.FormatString.empty())
        return value;
    if (const auto* d = std::get_if<double>(&value))
        return FormatNumber(*d, item.FormatString);
    if (const auto* i = std::get_if<int64_t>(&value))
        return FormatNumber(static_cast<double>(*i), item.FormatString);
    return value;
}

std::string FormatBCD1Code(int32_t value) {
    const auto v = static_cast<uint32_t>(value) & 0xFFFF;
    // The top two of the low 16 bits pick the letter and the other 14 give four nibbles as digits:
    // 0x4123 gives "C0123".
    std::string code(1, "PCBU"[v >> 14]);
    const uint32_t digits = v & 0x3FFF;
    for (int shift = 12; shift >= 0; shift -= 4)
        code += static_cast<char>('0' + ((digits >> shift) & 0xF));
    return code;
}

std::string FormatRevHex(int32_t value) {
    std::string text;
    // Bytes go from lowest to highest, each unpadded: 0x00000A1B gives "1B", "A", "0", "0", so
    // "1BA00".
    for (int i = 0; i < 4; ++i)
        text += hexNoPad((static_cast<uint32_t>(value) >> (8 * i)) & 0xFF);
    return text;
}

ShownValue DecodeLSC(int32_t value) {
    // Bits 12..15 choose which nibble to return; 0x2050 has 2 there, so bits 4..7 give 5. Any
    // choice outside 1..3 shows kBadData.
    const int n = (value >> 12) & 15;
    if (n < 1 || n > 3)
        return std::string(kBadData);
    return static_cast<int64_t>((value >> (4 * (n - 1))) & 15);
}

std::optional<std::string> HexPairsToText(const std::string& pairs) {
    std::string text;
    // A trailing odd character is ignored ("414" gives "A"), and an empty text gives an empty
    // text.
    for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
        uint8_t byte = 0;
        const char* first = pairs.data() + i;
        // Both characters must be digits: a pair such as "4Z" stops after one.
        const auto [end, error] = std::from_chars(first, first + 2, byte, 16);
        if (error != std::errc() || end != first + 2)
            return std::nullopt;
        text += static_cast<char>(byte);
    }
    return text;
}

std::optional<double> NumberOf(const ShownValue& value) {
    if (const auto* d = std::get_if<double>(&value))
        return *d;
    if (const auto* b = std::get_if<bool>(&value))
        return *b ? -1.0 : 0.0;
    if (const auto* i = std::get_if<int64_t>(&value))
        return static_cast<double>(*i);
    // Commas are removed before parsing, so "1,234.5" gives 1234.5; the whole rest must parse, so
    // "12 V" or an empty text gives nothing.
    std::string text = std::get<std::string>(value);
    std::erase(text, ',');
    double number = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, number);
    if (text.empty() || error != std::errc() || stop != end)
        return std::nullopt;
    return number;
}

std::string FormatNumber(double value, const std::string& pattern) {
    // Tracing "#,##0.00" with -1234.5: one section, sign kept; the number run is the whole
    // pattern, with two decimals, grouping and one required digit; "%.2f" gives "1234.50", grouped
    // "1,234", result "-1,234.50".
    const auto sections = split(pattern, ';');
    std::string section = sections[0];
    bool sign = value < 0;
    // A non-empty negative section takes the magnitude and drops the sign: "0;(0)" writes -5 as
    // "(5)".
    if (value < 0 && sections.size() > 1 && !sections[1].empty()) {
        section = sections[1];
        sign = false; // the negative section writes its own sign, if any
        value = -value;
    } else if (value == 0 && sections.size() > 2 && !sections[2].empty()) {
        section = sections[2];
    }
    // Literal text around the number is kept; the number is the run of 0 # , . characters.
    const auto first = section.find_first_of("0#");
    // A section with no digit placeholder is shown literally, such as a zero section of plain
    // text.
    if (first == std::string::npos)
        return section;
    const auto last = section.find_last_of("0#");
    const std::string prefix = section.substr(0, first);
    const std::string suffix = section.substr(last + 1);
    const std::string number = section.substr(first, last - first + 1);
    const auto point = number.find('.');
    const std::string integral = number.substr(0, point);
    const std::size_t decimals = point == std::string::npos ? 0 : number.size() - point - 1;
    const bool grouping = integral.find(',') != std::string::npos;
    std::size_t minimumDigits = 0;
    for (char c : integral)
        minimumDigits += c == '0';

    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", static_cast<int>(decimals), std::fabs(value));
    std::string digits = buffer;
    const auto dot = digits.find('.');
    std::string whole = digits.substr(0, dot);
    const std::string fraction = dot == std::string::npos ? "" : digits.substr(dot);
    // With no '0' before the point, a zero whole part is dropped: "#.0" writes 0.4 as ".4".
    if (whole == "0" && minimumDigits == 0)
        whole.clear();
    if (whole.size() < minimumDigits)
        whole = std::string(minimumDigits - whole.size(), '0') + whole;
    std::string grouped;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        // A comma goes before each digit that leaves a multiple of three digits to its right.
        if (grouping && i > 0 && (whole.size() - i) % 3 == 0)
            grouped += ',';
        grouped += whole[i];
    }
    // A negative that rounds to all zeros gets no minus: -0.004 with "0.00" gives "0.00".
    const bool allZero = whole.find_first_not_of('0') == std::string::npos &&
                         fraction.find_first_not_of(".0") == std::string::npos;
    std::string result;
    if (sign && !allZero)
        result += '-';
    result.append(prefix).append(grouped).append(fraction).append(suffix);
    return result;
}

void ApplyUnits(ItemModel& model, bool metric) {
    for (auto* list : {&model.Items, &model.SavedItems}) {
        // An unset list is skipped.
        if (!*list)
            continue;
        for (auto& item : **list)
            item.Units = metric ? item.MetricUnits : item.EnglishUnits;
    }
}

std::string ValueText(const ShownValue& value) {
    if (const auto* d = std::get_if<double>(&value)) {
        char text[32];
        // Six significant digits: 0.5 gives "0.5", 1234567 gives "1.23457e+06".
        std::snprintf(text, sizeof text, "%.6g", *d);
        return text;
    }
    if (const auto* b = std::get_if<bool>(&value))
        return *b ? "True" : "False";
    if (const auto* i = std::get_if<int64_t>(&value))
        return std::to_string(*i);
    return std::get<std::string>(value);
}

std::string ShownText(const ShownValue& value, const TextTable& texts) {
    // Only flags are translated.
    if (const auto* b = std::get_if<bool>(&value))
        return texts.Translate(*b ? "True" : "False");
    return ValueText(value);
}

} // namespace tolvar
