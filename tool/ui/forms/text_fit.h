// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QTextEdit;
class QWidget;

namespace tolvar {

// Twips per pixel at the screen's resolution (15 at 96 dpi).
int TwipsPerPixel(const QWidget& widget);

// The width of text in the control's font, in twips.
int TextWidth(const QString& text, const QWidget& control);

// Sets the box's side margins (twips) and centres its text vertically, shrinking the font
// by half a point at a time until at least 15 pixels stay free above the text.
void FitTextBox(QTextEdit& box, int leftMarginTwips, int rightMarginTwips);

} // namespace tolvar
