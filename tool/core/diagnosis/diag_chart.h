// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "database/diag_database.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tolvar {

// What a step of a diagnostic chart asks of the technician.
enum class StepKind {
    Question,    // a yes/no question
    Measure,     // a live signal shown against its expected range, then a yes/no question
    Code,        // is a trouble code present? answered by the code watch
    Clear,       // clear the codes; yes when they were cleared
    Instruction, // do something, then go on
    Conclusion   // the end of the walk
};

// One row of the diagnostic database's "Steps" table.
struct ChartStep {
    std::string StepID;
    StepKind Kind = StepKind::Instruction;
    std::string TextTag; // text key of what the step says
    std::string Signal;  // Measure: the item tag
    double Low = 0;      // Measure: the expected range, in metric units
    double High = 0;
    std::string Code;       // Code: the PCode, or "Any Code"
    int32_t StatusMask = 0; // Code: bits of the fault lists to look in (0: all of them)
    std::string YesStep;    // the next step after yes (or after an instruction)
    std::string NoStep;
    std::string Picture; // a wiring diagram or picture of the images folder ("" none)
};

// A chart as the diagnostic database has it: its title key and its steps, the first first.
struct DiagChart {
    std::string ChartID;
    std::string TitleTag;
    std::vector<ChartStep> Steps;
    // The step's index, or -1.
    int Find(const std::string& stepId) const;
};

// A chart's shown name from its text ("Throttle sensor high_1202"): the text before its
// last "_", a text without one whole.
std::string ChartName(std::string text);

// The Title of a chart's "Charts" row (the name of its steps); empty when it has none.
std::string ChartTitle(const DiagDatabase& diagnostics, const std::string& chartId);

// The chart of a "Charts" row (a row may name another chart's steps by its Title); nothing
// when the chart or its steps are missing, or a step names a kind or a next step the chart
// lacks, so that a damaged chart is refused before the technician follows it.
std::optional<DiagChart> LoadChart(const DiagDatabase& diagnostics, const std::string& chartId);

} // namespace tolvar
