// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "texts/text_table.h"

class QWidget;

namespace tolvar {

// Translates a window from the keys its controls carry: the window's "tag" property is the
// bare key of its title; a control whose "tag" is "[key]" gets the text of key by its kind.
// A picture button instead gets, as its "tag" (its balloon text), the translation of its
// own name; so does any button tagged "[ ]". Each tab stop and button gets a translated
// accessible name: from the key in its "nameKey" property, else its balloon, else its caption.
void TranslateForm(QWidget& form, const TextTable& texts);

} // namespace tolvar
