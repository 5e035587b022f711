// SPDX-License-Identifier: GPL-3.0-or-later
// The help viewer's page: the language's own pages where they ship, else the English ones.
#include "settings/help_page.h"

#include <gtest/gtest.h>

namespace tolvar {
namespace {

TEST(HelpPage, TheLanguagesPageOrTheEnglishOne) {
    const QString data = TOLVAR_SOURCE_DIR "/data";
    const std::pair<const char*, const char*> cases[] = {
        {"Deutsch", "/help/Deutsch/index.html"},
        {"English US", "/help/index.html"},
        {"Klingon", "/help/index.html"},
        {"", "/help/index.html"},
    };
    for (const auto& [language, page] : cases)
        EXPECT_EQ(HelpPage(data, language).toStdString(), (data + page).toStdString()) << language;
}

} // namespace
} // namespace tolvar
