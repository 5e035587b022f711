// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "database/diag_database.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace mu {
class Parser;
}

namespace tolvar {

// Unit changes by the formulas of the "Units" table, in which the from-unit text stands for
// the value ("C*9/5+32"). A formula is arithmetic only (numbers, + - * / ^ and parentheses)
// and is compiled once; one that is anything else, or does not evaluate, leaves the value
// unconverted and is reported once.
class UnitConverter {
public:
    using Report = std::function<void(const std::string&)>;

    UnitConverter(const DiagDatabase& data, Report report = {});
    ~UnitConverter();

    double ConvertUnits(double value, const std::string& from, const std::string& to);

private:
    struct Formula;
    Formula* compile(const std::string& from, const std::string& to);
    // Reads the formula's row and compiles it; throws DiagError when the table cannot be read.
    void compileFrom(const std::string& from, const std::string& to, Formula& formula);

    const DiagDatabase& data_;
    Report report_;
    std::map<std::pair<std::string, std::string>, std::unique_ptr<Formula>> formulas_;
};

} // namespace tolvar
