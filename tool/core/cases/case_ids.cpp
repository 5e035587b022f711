// SPDX-License-Identifier: GPL-3.0-or-later
#include "cases/case_ids.h"

#include <QRegularExpression>

namespace tolvar {

std::string NewCaseId(const QDateTime& now, const std::function<bool(const std::string&)>& taken) {
    const std::string base = std::string("_").append(now.toString("MMddyyyyHHmmss").toStdString());
    std::string id = base;
    // Only the suffix changes and base stays the plain stamp, so ids run "_stamp_2", "_stamp_3";
    // the loop stops only once taken accepts one.
    for (int n = 2; taken(id); ++n)
        id = base + "_" + std::to_string(n);
    return id;
}

bool IsSafeCaseId(const std::string& id) {
    // The first character excludes digits, dot and hyphen, and up to 99 more follow, giving 100 at
    // most.
    static const QRegularExpression pattern(R"(^[A-Za-z_][A-Za-z0-9_.\-]{0,99}$)");
    return pattern.match(QString::fromStdString(id)).hasMatch();
}

} // namespace tolvar
