// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "reports/report.h"

namespace tolvar {

class ReportSheet;

// One block of a report at the sheet's current position; the position ends below it.
void PrintBlock(ReportSheet& sheet, const ReportBlock& block);

} // namespace tolvar
