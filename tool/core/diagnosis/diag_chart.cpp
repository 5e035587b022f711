// SPDX-License-Identifier: GPL-3.0-or-later
#include "diagnosis/diag_chart.h"

#include "database/diag_value.h"

#include <array>
#include <utility>

namespace tolvar {

namespace {

std::optional<StepKind> kindNamed(const std::string& name) {
    // Matching is exact and case-sensitive. A name outside these six gives nothing, and loadChart
    // then refuses the whole chart.
    static const std::array<std::pair<const char*, StepKind>, 6> kinds{{
        {"Question", StepKind::Question},
        {"Measure", StepKind::Measure},
        {"Code", StepKind::Code},
        {"Clear", StepKind::Clear},
        {"Instruction", StepKind::Instruction},
        {"Conclusion", StepKind::Conclusion},
    }};
    for (const auto& [text, kind] : kinds)
        if (name == text)
            return kind;
    return std::nullopt;
}

// The next steps a kind needs: an instruction goes on by yes, a conclusion ends.
bool linksKnown(const DiagChart& chart, const ChartStep& step) {
    // A link counts as known only when some step of the same chart has that StepID. An empty link
    // is known only if a step has an empty StepID.
    auto known = [&chart](const std::string& id) { return chart.Find(id) >= 0; };
    switch (step.Kind) {
    case StepKind::Conclusion:
        return true;
    case StepKind::Instruction:
        return known(step.YesStep);
    // Question, Measure, Code and Clear steps branch, so both YesStep and NoStep must lead to
    // existing steps.
    default:
        return known(step.YesStep) && known(step.NoStep);
    }
}

} // namespace

std::string ChartName(std::string text) {
    // Only the last "_" counts, so "A_B_C" gives "A_B", and "_x" gives an empty name.
    if (const auto cut = text.rfind('_'); cut != std::string::npos)
        text.erase(cut);
    return text;
}

int DiagChart::Find(const std::string& stepId) const {
    // This is a linear search, so when StepIDs repeat, the first step with that id wins.
    for (std::size_t k = 0; k < Steps.size(); ++k)
        if (Steps[k].StepID == stepId)
            return static_cast<int>(k);
    return -1;
}

std::string ChartTitle(const DiagDatabase& diagnostics, const std::string& chartId) {
    if (chartId.empty() || !diagnostics.IsOpen() || !diagnostics.HasTable("Charts"))
        return {};
    try {
        // Every row is scanned, and the first whose ChartID matches gives the Title. A Title that
        // is itself empty reads the same as no row.
        for (DiagRecordset charts = diagnostics.Query("Charts"); !charts.Eof(); charts.MoveNext())
            if (FieldText(charts.Field("ChartID")) == chartId)
                return FieldText(charts.Field("Title"));
    } catch (const DiagError&) {
        return {}; // a table without the columns of the charts
    }
    return {};
}

namespace {

std::optional<DiagChart> loadChart(const DiagDatabase& diagnostics, const std::string& chartId) {
    if (!diagnostics.IsOpen() || !diagnostics.HasTable("Steps"))
        return std::nullopt;
    DiagChart chart;
    chart.ChartID = chartId;
    // Steps are joined through the chart's Title, not its ChartID. Two "Charts" rows with the same
    // Title therefore walk the same steps.
    const std::string stepsOf = ChartTitle(diagnostics, chartId);
    if (stepsOf.empty())
        return std::nullopt;
    chart.TitleTag = stepsOf;
    // Steps are kept in the order the query returns them, and the first matching row becomes the
    // chart's first step.
    for (DiagRecordset rows = diagnostics.Query("Steps"); !rows.Eof(); rows.MoveNext()) {
        if (FieldText(rows.Field("ChartID")) != stepsOf)
            continue;
        const std::optional<StepKind> kind = kindNamed(FieldText(rows.Field("Kind")));
        // A single row with an unknown kind, or a Measure step without a Signal, refuses the whole
        // chart rather than dropping that step.
        if (!kind)
            return std::nullopt;
        ChartStep step;
        step.StepID = FieldText(rows.Field("StepID"));
        step.Kind = *kind;
        step.TextTag = FieldText(rows.Field("TextTag"));
        step.Signal = FieldText(rows.Field("Signal"));
        step.Low = FieldNumber(rows.Field("Low"));
        step.High = FieldNumber(rows.Field("High"));
        step.Code = FieldText(rows.Field("Code"));
        step.StatusMask = FieldInt32(rows.Field("StatusMask"));
        step.YesStep = FieldText(rows.Field("YesStep"));
        step.NoStep = FieldText(rows.Field("NoStep"));
        step.Picture = FieldText(rows.Field("Picture"));
        if (step.Kind == StepKind::Measure && step.Signal.empty())
            return std::nullopt;
        chart.Steps.push_back(std::move(step));
    }
    if (chart.Steps.empty())
        return std::nullopt;
    // Links are checked only after every step is read, because a step may point to one that comes
    // later in the table.
    for (const ChartStep& step : chart.Steps)
        if (!linksKnown(chart, step))
            return std::nullopt;
    return chart;
}

} // namespace

std::optional<DiagChart> LoadChart(const DiagDatabase& diagnostics, const std::string& chartId) {
    try {
        // A DiagError from a missing column, whether in ChartTitle or while reading steps, becomes
        // "no chart".
        return loadChart(diagnostics, chartId);
    } catch (const DiagError&) {
        return std::nullopt; // a table without the columns of a chart
    }
}

} // namespace tolvar
