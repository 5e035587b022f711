// SPDX-License-Identifier: GPL-3.0-or-later
#include "database/diag_value.h"

#include <charconv>
#include <cstdlib>
#include <limits>

namespace tolvar {

namespace {

// Text counts as a number only when strtod consumes all of it: "12" gives 12, while "12a" and ""
// give nothing.
std::optional<double> asNumber(const DiagValue& value) {
    if (const auto* i = std::get_if<int64_t>(&value))
        return static_cast<double>(*i);
    if (const auto* d = std::get_if<double>(&value))
        return *d;
    const auto& text = std::get<std::string>(value);
    if (text.empty())
        return std::nullopt;
    char* end = nullptr;
    const double number = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size())
        return std::nullopt;
    return number;
}

} // namespace

std::string FieldText(const DiagField& field) {
    if (!field)
        return {};
    if (const auto* i = std::get_if<int64_t>(&*field))
        return std::to_string(*i);
    if (const auto* d = std::get_if<double>(&*field)) {
        char buffer[64];
        // Without a format, to_chars writes the shortest form that reads back as the same double:
        // 0.1 gives "0.1" and 2.0 gives "2".
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, *d);
        return std::string(buffer, result.ptr);
    }
    return std::get<std::string>(*field);
}

double FieldNumber(const DiagField& field) {
    if (!field)
        return 0;
    return asNumber(*field).value_or(0);
}

std::optional<int64_t> FieldWhole(const DiagField& field, int64_t low, int64_t high) {
    const double number = FieldNumber(field);
    // Written so that NaN fails too; high + 1 is exact for every bound the tool uses.
    if (!(number >= static_cast<double>(low) && number < static_cast<double>(high) + 1.0))
        return std::nullopt;
    // The cast cuts toward zero: 3.9 gives 3 and -0.5 gives 0.
    return static_cast<int64_t>(number);
}

int32_t FieldInt32(const DiagField& field) {
    // A value outside the 32-bit range gives 0: 3e9 gives 0.
    return static_cast<int32_t>(
        FieldWhole(field, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max())
            .value_or(0));
}

bool FieldEquals(const DiagField& field, const DiagValue& value) {
    if (!field)
        return false;
    const bool fieldText = std::holds_alternative<std::string>(*field);
    const bool valueText = std::holds_alternative<std::string>(value);
    // Two texts are compared exactly, so "12" differs from "12.0"; any other pair is compared as
    // numbers, so the text "12.0" equals the integer 12, and a text that is no number equals
    // nothing.
    if (fieldText && valueText)
        return std::get<std::string>(*field) == std::get<std::string>(value);
    const auto a = asNumber(*field);
    const auto b = asNumber(value);
    return a && b && *a == *b;
}

} // namespace tolvar
