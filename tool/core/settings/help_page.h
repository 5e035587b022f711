// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace tolvar {

// The help's first page for the language: help/<language>/index.html in the data folder
// when that language ships its pages, else the English help/index.html.
QString HelpPage(const QString& appPath, const QString& language);

} // namespace tolvar
