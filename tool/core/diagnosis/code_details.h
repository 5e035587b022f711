// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "database/diag_database.h"
#include "items/item_model.h"
#include "texts/text_table.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tolvar {

// What the details screen offers for a code: diagnose it, its wiring diagram, its manual.
struct DetailsButtons {
    bool diagnose = false;
    bool diagram = false;
    bool manual = false;
};
// No code (one the vehicle does not list) offers nothing.
DetailsButtons DetailsButtonsFor(const TroubleCodeDef* code, bool diagnosticsAvailable);

// The procedures screen's two lists, sorted as shown, and the charts' version.
struct ProcedureList {
    struct Entry {
        std::string text;
        int code = 0;        // trouble codes: the code's position (from 1)
        std::string chartId; // system charts: the chart run
    };
    std::vector<Entry> codes;
    std::vector<Entry> charts;
    // False when the vehicle has no charts: the list holds "No charts." alone, disabled.
    bool chartsEnabled = false;
    // The version of the diagnostic database, "???" when it has none.
    std::string version = "???";
};
// The codes of the vehicle and the charts its "VehIndCharts" rows name, each by its
// ChartName.
ProcedureList BuildProcedureList(const ItemModel& model, const TextTable& texts,
                                 const DiagDatabase& vehicles, int32_t vehicleId,
                                 bool diagnosticsAvailable, const DiagDatabase& diagnostics);

// A manual page asked for by its link ("codes.htm#P1202") and an anchor: the file inside
// the manuals folder and the anchor to show.
struct ManualTarget {
    std::string file;
    std::string anchor;
};
// Nothing when the link is empty, too long, or leads out of the manuals folder: a link is
// data of the vehicle database and never chooses a file elsewhere. The language's own copy
// of the page (manuals folder/language/page) is taken where it has one.
std::optional<ManualTarget> ResolveManualTarget(const std::string& manualsFolder,
                                                const std::string& page, const std::string& anchor,
                                                const std::string& language = {});

} // namespace tolvar
