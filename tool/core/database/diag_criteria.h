// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "database/diag_value.h"

#include <optional>
#include <string>

namespace tolvar {

// A filter or search criterion: a column name, "=" and a value, the value bare or in single
// quotes ("IDTag = 'MA1.7'", "VehicleID=12"). It is parsed, never pasted into SQL.
struct DiagCriteria {
    std::string column;
    DiagValue value;
};

// The criterion, or nothing when the text has another form.
std::optional<DiagCriteria> ParseCriteria(const std::string& text);

// A value as a criterion's quoted text: "it's" gives "'it''s'".
std::string QuotedCriteriaValue(const std::string& value);

} // namespace tolvar
