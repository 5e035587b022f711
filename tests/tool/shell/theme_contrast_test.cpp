// SPDX-License-Identifier: GPL-3.0-or-later
// Every text and focus mark the theme paints reads at 4.5:1 or more against its ground (the
// contrast a reader with low vision needs).
#include "pictures/theme_colours.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace tolvar {
namespace {

// Relative luminance as sRGB defines it: each channel, from 0 to 1, is linearised and then
// weighted, giving 0 for black and 1 for white.
double luminance(const QColor& colour) {
    auto channel = [](double value) {
        return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}

// Divides the lighter luminance plus 0.05 by the darker plus 0.05, so the order of the arguments
// does not matter. White on black gives 1.05 / 0.05 = 21, and any colour on itself gives 1.
double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(ThemeContrast, EveryTextAndFocusMarkStandsOutFromItsGround) {
    // A pure yellow ground, written out here instead of being taken from the theme colours.
    const QColor markedRow(255, 255, 0);
    const struct {
        const char* use;
        QColor text;
        QColor ground;
    } pairs[] = {
        {"window text", kThemeTextOnDark, kThemeBackground},
        {"panel text", kThemeTextOnDark, kThemePanel},
        {"title", kThemeTextOnDark, kThemeTitle},
        {"menu list", kThemeTextOnGrey, kThemeGrey},
        {"prompt", kThemeTextOnGrey, kThemeGrey},
        {"menu title", kThemeTextOnHighlight, kThemeMenuTitle},
        {"selected row, pressed screen's button", kThemeTextOnHighlight, kThemeHighlight},
        {"picture button", Qt::black, kThemeLight},
        {"focus mark on the window", kThemeFocusMark, kThemeBackground},
        {"focus mark on a panel", kThemeFocusMark, kThemePanel},
        {"focused code cell", kThemeCellFocus, Qt::white},
        {"focused code cell, marked row", kThemeCellFocus, markedRow},
    };
    // Each pair is checked on its own, and a failing pair is reported by its use string.
    for (const auto& pair : pairs)
        EXPECT_GE(contrast(pair.text, pair.ground), 4.5) << pair.use;
}

} // namespace
} // namespace tolvar
