// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How well a text reads on its ground, measured on a widget's own rendering.
#include <QColor>
#include <QImage>

#include <algorithm>
#include <cmath>

namespace tolvar::testing {

// The WCAG contrast ratio of two colours, 1 to 21; 4.5 reads as body text.
inline double Contrast(const QColor& a, const QColor& b) {
    auto luminance = [](const QColor& c) {
        auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The contrast of the colour farthest from the ground (the text) against the ground, taken
// at a point of the image that only the ground covers.
inline double TextContrast(const QImage& image, QPoint groundAt) {
    const QColor ground = image.pixelColor(groundAt);
    double best = 1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            best = std::max(best, Contrast(ground, image.pixelColor(x, y)));
    return best;
}

// The mean lightness (0..255) of an image.
inline double MeanLightness(const QImage& image) {
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += image.pixelColor(x, y).lightness();
    return sum / std::max(1, image.width() * image.height());
}

} // namespace tolvar::testing
