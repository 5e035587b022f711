// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/screen_context.h"

#include "texts/text_table.h"

namespace tolvar {

// Looks the key up in the text table and converts the std::string result to a QString, reading it
// as UTF-8.
QString ScreenContext::Translated(const std::string& key) const {
    return QString::fromStdString(Texts().Translate(key));
}

} // namespace tolvar
