// SPDX-License-Identifier: GPL-3.0-or-later
// The unit formulas of the vehicle database: any formula text (the first line names the
// from-unit, the rest is the formula) is checked, compiled and run, or refused.
#include "database/diag_criteria.h"
#include "units/unit_converter.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, std::size_t size) {
    std::string input(reinterpret_cast<const char*>(bytes), size);
    // SQL text ends at a NUL byte: the formula is written without any.
    std::erase(input, '\0');
    const auto newline = input.find('\n');
    const std::string from = newline == std::string::npos ? "C" : input.substr(0, newline);
    const std::string formula = newline == std::string::npos ? input : input.substr(newline + 1);
    tolvar::DiagDatabase db;
    try {
        tolvar::DiagLoader::Load(
            tolvar::DiagLoader::BuildImage(
                {"CREATE TABLE Units (FromUnits TEXT, ToUnits TEXT, Formula TEXT);"
                 "INSERT INTO Units VALUES (" +
                 tolvar::QuotedCriteriaValue(from) + ", 'F', " +
                 tolvar::QuotedCriteriaValue(formula) + ");"}),
            db, true);
    } catch (const tolvar::DiagError&) {
        return 0;
    }
    tolvar::UnitConverter units(db, [](const std::string&) {});
    for (double value : {0.0, -40.0, 1e300, std::nan("")})
        units.ConvertUnits(value, from, "F");
    return 0;
}
