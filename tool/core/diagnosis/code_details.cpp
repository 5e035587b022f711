// SPDX-License-Identifier: GPL-3.0-or-later
#include "diagnosis/code_details.h"

#include "database/diag_value.h"
#include "diagnosis/diag_chart.h"

#include <algorithm>
#include <filesystem>

namespace tolvar {

namespace {

// The old shared block held 1024 bytes of UTF-16; a longer link is no link of ours.
constexpr std::size_t kMaxManualTarget = 511;

// Compares only the shown text. The stable sorts that use it keep equal texts in the order they
// were built: codes by position, charts by ChartID.
bool byText(const ProcedureList::Entry& a, const ProcedureList::Entry& b) {
    return a.text < b.text;
}

} // namespace

DetailsButtons DetailsButtonsFor(const TroubleCodeDef* code, bool diagnosticsAvailable) {
    // A null code, such as one the vehicle does not list, turns every button off.
    if (!code)
        return {};
    // Diagnose needs both a ChartID and an available diagnostic database. Diagram needs a
    // WDFileName, and manual needs a ManualLink.
    return {!code->ChartID.empty() && diagnosticsAvailable, !code->WDFileName.empty(),
            !code->ManualLink.empty()};
}

ProcedureList BuildProcedureList(const ItemModel& model, const TextTable& texts,
                                 const DiagDatabase& vehicles, int32_t vehicleId,
                                 bool diagnosticsAvailable, const DiagDatabase& diagnostics) {
    ProcedureList list;
    // Each code is listed as "PCode: phrase" and keeps its 1-based position in TroubleCodes, so
    // that a selection leads back to its definition.
    if (model.HasTroubleCodes())
        for (std::size_t k = 0; k < model.TroubleCodes->size(); ++k) {
            const TroubleCodeDef& code = (*model.TroubleCodes)[k];
            list.codes.push_back(
                {code.PCode + ": " + texts.Translate(code.Phrase), static_cast<int>(k) + 1, {}});
        }
    std::stable_sort(list.codes.begin(), list.codes.end(), byText);
    // Charts are listed only when diagnostics are available and the vehicle database has the
    // "VehIndCharts" table. Otherwise the list falls through to the "No charts." entry below.
    if (diagnosticsAvailable && vehicles.HasTable("VehIndCharts")) {
        DiagRecordset rows =
            vehicles.Query("VehIndCharts", "VehicleID = " + std::to_string(vehicleId));
        // Ordering by ChartID first means the stable sort below breaks ties between equal chart
        // names by ChartID.
        rows.Sort("ChartID ASC");
        for (; !rows.Eof(); rows.MoveNext()) {
            const std::string chartId = FieldText(rows.Field("ChartID"));
            // The shown name is the translated chart id cut at its last "_". The code is 0 because
            // the chart id, not a position, is what gets run.
            list.charts.push_back({ChartName(texts.Translate(chartId)), 0, chartId});
        }
    }
    std::stable_sort(list.charts.begin(), list.charts.end(), byText);
    list.chartsEnabled = !list.charts.empty();
    // The placeholder entry has an empty chartId. chartsEnabled stays false, so the screen can
    // disable the list.
    if (!list.chartsEnabled)
        list.charts.push_back({texts.Translate("No charts."), 0, {}});
    if (diagnosticsAvailable && diagnostics.IsOpen() && diagnostics.HasTable("Charts")) {
        const DiagRecordset version = diagnostics.Query("Charts", "ChartID = VERSION");
        if (!version.Eof() && !FieldText(version.Field("Type")).empty())
            list.version = FieldText(version.Field("Type"));
    }
    return list;
}

std::optional<ManualTarget> ResolveManualTarget(const std::string& manualsFolder,
                                                const std::string& page, const std::string& anchor,
                                                const std::string& language) {
    std::string link = page;
    std::string mark = anchor;
    // A "#" in the page always splits off from the file part, but it becomes the anchor only when
    // no anchor was passed. For example, "codes.htm#P1202" with anchor "" gives file "codes.htm"
    // and anchor "P1202".
    if (const auto hash = link.find('#'); hash != std::string::npos) {
        if (mark.empty())
            mark = link.substr(hash + 1);
        link.erase(hash);
    }
    // The limit applies to the page and the anchor together, after the split.
    if (link.empty() || link.size() + mark.size() > kMaxManualTarget)
        return std::nullopt;
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(manualsFolder).lexically_normal();
    const fs::path relative = fs::path(link).lexically_normal();
    // Normalising first folds ".." segments forward, so "x/../../a.htm" becomes "../a.htm". The
    // check on the first element then refuses any link that climbs above the folder.
    if (relative.is_absolute() || relative.empty() || *relative.begin() == "..")
        return std::nullopt;
    // The language names one folder of its own, never a path.
    if (!language.empty() && language.find_first_of("/\\") == std::string::npos &&
        language.front() != '.') {
        const fs::path translated = folder / language / relative;
        // With the error_code overload, a missing or unreadable translated page yields false
        // instead of throwing, and the code falls back to the shared page.
        std::error_code error;
        if (fs::is_regular_file(translated, error))
            return ManualTarget{translated.string(), mark};
    }
    // The untranslated page is returned without checking that it exists.
    return ManualTarget{(folder / relative).string(), mark};
}

} // namespace tolvar
