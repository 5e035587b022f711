// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cases/case_form.h"

#include <optional>
#include <string>
#include <vector>

namespace tolvar {

// The report list of the work-order form is HTML with two markers: where the next report
// goes, and (inside the last report) where its next value goes.
inline constexpr char kReportsMarker[] = "<!-- Add Reports Here -->";
inline constexpr char kReportDataMarker[] = "<!-- Add Report Data Here -->";

// A text as HTML shows it: markup characters as entities, control characters left out.
std::string EscapeHtml(const std::string& text);

// The list with a new report at its end; nothing when the list has no marker for it.
std::optional<std::string> AddReport(const std::string& listHtml, const std::string& time,
                                     const std::string& description);
// The list with a value added to its last report; nothing when there is no report.
std::optional<std::string> AddReportValue(const std::string& listHtml, const ReportValue& value);
// The whole list of a loaded case (just the marker for none).
std::string ReportListHtml(const std::vector<ServiceReport>& reports);

} // namespace tolvar
