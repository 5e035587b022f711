// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictures/theme_colours.h"

namespace tolvar {

// Every pixel takes the colour's red, green and blue with its own alpha kept; the colour's alpha
// is ignored, and converting to ARGB32 first gives one 32-bit pixel per scanline entry.
QImage Tinted(const QImage& picture, const QColor& colour) {
    QImage tinted = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < tinted.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(tinted.scanLine(y));
        for (int x = 0; x < tinted.width(); ++x)
            line[x] = qRgba(colour.red(), colour.green(), colour.blue(), qAlpha(line[x]));
    }
    return tinted;
}

} // namespace tolvar
