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

// The picture drawn in one colour, its shape (alpha) kept: the disabled form of a picture.
QImage Tinted(const QImage& picture, const QColor& colour);

} // namespace tolvar
