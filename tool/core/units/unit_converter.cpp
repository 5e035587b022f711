// SPDX-License-Identifier: GPL-3.0-or-later
#include "units/unit_converter.h"

#include "database/diag_criteria.h"

#include <muParser.h>

#include <string_view>

namespace tolvar {

// The parser reads value through its address, so the Formula must not move; it lives behind a
// unique_ptr in formulas_. usable stays false until an expression has been evaluated once.
struct UnitConverter::Formula {
    bool usable = false;
    double value = 0;
    mu::Parser parser;
};

namespace {

constexpr const char* kValueName = "unitvalue";

// Only numbers, the value, + - * / ^, parentheses and blanks: nothing a formula could call.
bool arithmeticOnly(const std::string& expression) {
    // The variable name is skipped whole, and every other letter fails: "unitvalue*9/5+32" passes
    // while "sin(unitvalue)" and "1e3" fail.
    const std::string_view value(kValueName);
    for (std::size_t at = 0; at < expression.size();) {
        if (expression.compare(at, value.size(), value) == 0) {
            at += value.size();
            continue;
        }
        const char c = expression[at++];
        const bool allowed = (c >= '0' && c <= '9') || c == '.' || c == ' ' || c == '+' ||
                             c == '-' || c == '*' || c == '/' || c == '^' || c == '(' || c == ')';
        if (!allowed)
            return false;
    }
    return true;
}

} // namespace

UnitConverter::UnitConverter(const DiagDatabase& data, Report report)
    : data_(data), report_(std::move(report)) {}

UnitConverter::~UnitConverter() = default;

UnitConverter::Formula* UnitConverter::compile(const std::string& from, const std::string& to) {
    // The slot is cached even when unusable, so a failing pair is compiled and reported only once.
    auto& slot = formulas_[{from, to}];
    if (slot)
        return slot.get();
    slot = std::make_unique<Formula>();
    // An empty from-unit or a missing Units table leaves the formula unusable without any report.
    if (from.empty() || !data_.HasTable("Units"))
        return slot.get();
    try {
        compileFrom(from, to, *slot);
    } catch (const DiagError& error) {
        // A Units table without the columns it needs converts nothing, like a bad formula.
        if (report_)
            report_("unit formula " + from + " -> " + to + " cannot be read: " + error.what());
    }
    return slot.get();
}

void UnitConverter::compileFrom(const std::string& from, const std::string& to, Formula& formula) {
    // Rows are selected by ToUnits, and FromUnits is compared here exactly; only the first
    // matching row is used.
    DiagRecordset rows = data_.Query("Units", "ToUnits = " + QuotedCriteriaValue(to));
    for (; !rows.Eof(); rows.MoveNext()) {
        if (FieldText(rows.Field("FromUnits")) != from)
            continue;
        std::string expression = FieldText(rows.Field("Formula"));
        // Each occurrence of the from-unit is replaced, and the search resumes after the inserted
        // name so it is not matched again; with from "C", "C*9/5+32" becomes "unitvalue*9/5+32".
        for (auto at = expression.find(from); at != std::string::npos;
             at = expression.find(from, at + std::char_traits<char>::length(kValueName)))
            expression.replace(at, from.size(), kValueName);
        if (!arithmeticOnly(expression)) {
            if (report_)
                report_("unit formula " + from + " -> " + to +
                        " is not plain arithmetic: " + FieldText(rows.Field("Formula")));
            return;
        }
        try {
            formula.parser.DefineVar(kValueName, &formula.value);
            formula.parser.SetExpr(expression);
            // One evaluation here makes parse errors throw now, not later during ConvertUnits.
            formula.parser.Eval();
            formula.usable = true;
        } catch (const mu::Parser::exception_type& error) {
            if (report_)
                report_("unit formula " + from + " -> " + to +
                        " does not evaluate: " + error.GetMsg());
        }
        return;
    }
}

double UnitConverter::ConvertUnits(double value, const std::string& from, const std::string& to) {
    Formula* formula = compile(from, to);
    // An unusable formula returns the value unchanged; otherwise "C" to "F" turns 100 into 212
    // with the formula above.
    if (!formula->usable)
        return value;
    formula->value = value;
    return formula->parser.Eval();
}

} // namespace tolvar
