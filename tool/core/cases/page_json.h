// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cases/case_file.h"

#include <QByteArray>

#include <string>

namespace tolvar {

// The work-order form as the page's script reports it: its CASEID field and its sections.
struct PageSnapshot {
    std::string caseId;
    PageForm form;
};
// Reads the script's JSON; a text that is no such report gives an empty snapshot.
PageSnapshot PageSnapshotFromJson(const QByteArray& json);
// The fills of a loaded case, for the page's script to apply.
QByteArray FillPlanJson(const FillPlan& plan);

} // namespace tolvar
