// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "items/item_model.h"
#include "units/unit_converter.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace tolvar {

// A raw value from the comm server: a number, or the raw bytes of a longer item.
using RawData = std::variant<int32_t, std::string>;
// What a screen shows: a number, a flag or a text.
using ShownValue = std::variant<double, bool, int64_t, std::string>;

// Turns raw values into what the technician reads: sign, conversion kind, US units when
// shown, and the display format.
class ValueConverter {
public:
    ValueConverter(const ItemModel& model, UnitConverter& units) : model_(model), units_(units) {}

    ShownValue ConvertValue(const RequestItem& item, const RawData& raw) const;
    float TableLookup(const std::string& name, int32_t index) const;

private:
    const ItemModel& model_;
    UnitConverter& units_;
};

std::string FormatBCD1Code(int32_t value);
std::string FormatRevHex(int32_t value);
// What a value shows when its raw data cannot be read.
inline constexpr const char* kBadData = "ERR!";

// The digit chosen by bits 12..15, or kBadData.
ShownValue DecodeLSC(int32_t value);
// The text of hexadecimal pairs ("4142" gives "AB"); nothing when a pair is not hexadecimal,
// as raw text from any server on the bus may be.
std::optional<std::string> HexPairsToText(const std::string& pairs);
// A shown value as text: numbers as they are (up to 6 significant digits), booleans as
// "True"/"False", texts unchanged.
std::string ValueText(const ShownValue& value);
// A shown value as the technician reads it on a screen: booleans in the language of the
// texts (keys "True", "False"), the rest as ValueText. Files keep ValueText's words.
std::string ShownText(const ShownValue& value, const TextTable& texts);
// A shown value as a number: numbers as they are, flags as -1/0, formatted numbers without
// their group separators; nothing for a text that is no number.
std::optional<double> NumberOf(const ShownValue& value);
// A number written with a pattern: "0", "0.0", "#,##0.00", sections "pos;neg;zero".
std::string FormatNumber(double value, const std::string& pattern);
// Sets every item's shown units for the units setting, in Items and SavedItems.
void ApplyUnits(ItemModel& model, bool metric);

} // namespace tolvar
