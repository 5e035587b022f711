// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <string>
#include <vector>

namespace tolvar {

// A text cut into lines of at most maxChars characters: at the last blank that fits, a
// word longer than a line where the line ends. Blanks at a cut are dropped, so every line
// moves on; an empty text is one empty line.
std::vector<QString> WrapText(const QString& text, int maxChars);

// An identification as text a person can read: NUL padding and blanks trimmed, runs of
// blanks made one, every other control or non-ASCII byte shown as <hex>.
QString PrintableId(const std::string& raw);

} // namespace tolvar
