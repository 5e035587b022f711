// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace tolvar {

// One field of a database row: an integer, a real or a text; a null field has no value.
using DiagValue = std::variant<int64_t, double, std::string>;
using DiagField = std::optional<DiagValue>;

// The field as text ("" for null), and as a number (0 for null or a non-numeric text).
std::string FieldText(const DiagField& field);
double FieldNumber(const DiagField& field);

// The field as a whole number (a fraction cut off) when it lies within [low, high]; nothing
// for a value outside, or a field that is no finite number, which no cast could hold.
std::optional<int64_t> FieldWhole(const DiagField& field, int64_t low, int64_t high);
// The field as a 32-bit number, 0 for a value no such number holds (a damaged file).
int32_t FieldInt32(const DiagField& field);

// Equality as the database's criteria mean it: numbers by value, texts exactly, and a
// number against a text that reads as that number.
bool FieldEquals(const DiagField& field, const DiagValue& value);

} // namespace tolvar
