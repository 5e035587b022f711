// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/text_fit.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QScreen>
#include <QTextEdit>
#include <QTextFrame>

namespace tolvar {

int TwipsPerPixel(const QWidget& widget) {
    const QScreen* screen = widget.screen();
    const double dpi = screen ? screen->logicalDotsPerInchX() : 96.0;
    // Rounds 1440 / dpi to the nearest whole number: 96 dpi gives 15, 120 dpi gives 12 and 144 dpi
    // gives 10. Without a screen it assumes 96 dpi, and a dpi of zero or less falls back to 15.
    return dpi > 0 ? static_cast<int>(1440.0 / dpi + 0.5) : 15;
}

int TextWidth(const QString& text, const QWidget& control) {
    // The pixel advance is multiplied by the rounded whole-number ratio from TwipsPerPixel, so the
    // result is always a multiple of that ratio.
    return QFontMetrics(control.font()).horizontalAdvance(text) * TwipsPerPixel(control);
}

void FitTextBox(QTextEdit& box, int leftMarginTwips, int rightMarginTwips) {
    const int twips = TwipsPerPixel(box);
    // Integer division turns the twip margins into pixels and drops the remainder: 300 twips at 15
    // twips per pixel gives 20 pixels, and 310 also gives 20.
    const int left = leftMarginTwips / twips;
    const int right = rightMarginTwips / twips;
    QTextDocument* document = box.document();
    auto setMargins = [document, left, right](double top) {
        QTextFrameFormat format = document->rootFrame()->frameFormat();
        format.setLeftMargin(left);
        format.setRightMargin(right);
        format.setTopMargin(top);
        document->rootFrame()->setFrameFormat(format);
    };
    // Starts from a zero top margin so that the first measurement holds only the side margins and
    // the text.
    setMargins(0);
    // The wrap width must match the viewport before the height is read; otherwise the layout would
    // wrap at a stale width and report the wrong height.
    document->setTextWidth(box.viewport()->width());
    double free = 0;
    for (;;) {
        const double block = document->documentLayout()->documentSize().height() -
                             document->rootFrame()->frameFormat().topMargin();
        // Half of what the box leaves beyond the text: a 100-pixel box with 60 pixels of text
        // gives 20, which becomes the top margin and centres the text.
        free = box.height() / 2.0 - block / 2.0;
        QFont font = box.font();
        // The 4-point floor ends the loop even when the text never leaves 15 pixels free.
        if (free >= 15 || font.pointSizeF() <= 4)
            break;
        font.setPointSizeF(font.pointSizeF() - 0.5);
        box.setFont(font);
        // The document keeps its own default font, so it gets the smaller font too; the width is
        // set again so that the next pass measures the new layout.
        document->setDefaultFont(font);
        document->setTextWidth(box.viewport()->width());
    }
    // A negative free space, where the text is taller than the box, becomes a zero top margin.
    setMargins(std::max(0.0, free));
}

} // namespace tolvar
