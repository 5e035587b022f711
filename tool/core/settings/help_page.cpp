// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/help_page.h"

#include <QFileInfo>

namespace tolvar {

// The language folder is tried only when language is non-empty; "English US" without help/English
// US/index.html falls back to appPath/help/index.html.
QString HelpPage(const QString& appPath, const QString& language) {
    const QString translated = appPath + "/help/" + language + "/index.html";
    return !language.isEmpty() && QFileInfo::exists(translated) ? translated
                                                                : appPath + "/help/index.html";
}

} // namespace tolvar
