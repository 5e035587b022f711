// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QImage>

namespace tolvar {

// The tool's one dark look.
inline const QColor kThemeBackground(15, 24, 33);
inline const QColor kThemePanel(62, 84, 108);
inline const QColor kThemeTitle(40, 63, 89);
inline const QColor kThemeLight(174, 183, 187);
inline const QColor kThemeGrey(128, 128, 128);
inline const QColor kThemeMenuTitle(0, 153, 255);
// Disabled texts and pictures: readable on the dark ground, plainly not in use.
inline const QColor kThemeDisabled(110, 120, 130);
// The selected row and the pressed screen's button.
inline const QColor kThemeHighlight(0, 153, 255);
// Text on each ground the theme paints, at least 4.5:1 against it: white on the dark grounds,
// black on the grey and the blue ones (white on those reads at 3 to 4:1 only).
inline const QColor kThemeTextOnDark(255, 255, 255);
inline const QColor kThemeTextOnGrey(0, 0, 0);
inline const QColor kThemeTextOnHighlight(0, 0, 0);
// The frame around the control that has the keyboard focus, on the dark grounds and panels.
inline const QColor kThemeFocusMark(255, 200, 0);
// The mark on the trouble codes' cell that has the keyboard focus, over white and yellow rows.
inline const QColor kThemeCellFocus(0, 0, 0);

// The picture drawn in one colour, its shape (alpha) kept: the disabled form of a picture.
QImage Tinted(const QImage& picture, const QColor& colour);

} // namespace tolvar
