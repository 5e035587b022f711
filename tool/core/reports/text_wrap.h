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

// An identification as text a person can read: its printable ASCII part, each run of other
// bytes (NUL padding, control bytes, non-ASCII) and blanks made one blank, trimmed.
QString PrintableId(const std::string& raw);

// Every byte of an identification as two upper-case hexadecimal digits, blank-separated
// ("48 3C 1F"), for where the printable part leaves bytes out.
QString IdBytesHex(const std::string& raw);

} // namespace tolvar
