// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/report_sheet.h"

#include "reports/text_wrap.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>

#include <algorithm>
#include <utility>

namespace tolvar {

namespace {

// The reports' face; fontconfig offers its metric twin where Arial itself is missing.
constexpr char kReportFont[] = "Arial";

} // namespace

// If the painter cannot begin on the device, the sheet stays inactive with no transform, and
// Active() reports it. The smaller of the two scales fits the whole Letter page both across and
// down; the translation moves page coordinate 0 to 720 twips inside the paper's edge.
ReportSheet::ReportSheet(QPagedPaintDevice& device) : device_(device) {
    if (!painter_.begin(&device))
        return;
    const double scale = std::min(device.width() / kScaleWidth, device.height() / kScaleHeight);
    QTransform page;
    page.scale(scale, scale);
    page.translate(-kOrigin, -kOrigin);
    painter_.setTransform(page);
    painter_.setPen(QPen(Qt::black, 3));
    SetFont(12);
}

void ReportSheet::SetFont(int points, bool bold, bool underline) {
    font_ = QFont(kReportFont);
    // Pixel size in page units: 12 points is 240 twips.
    font_.setPixelSize(static_cast<int>(points * kTwipsPerPoint));
    font_.setBold(bold);
    font_.setUnderline(underline);
    painter_.setFont(font_);
}

double ReportSheet::TextWidth(const QString& text) const {
    return QFontMetricsF(font_).horizontalAdvance(text);
}

double ReportSheet::TextHeight() const {
    return QFontMetricsF(font_).height();
}

void ReportSheet::Print(const QString& text, bool lineFeed) {
    NeedRoom(TextHeight());
    // drawText takes the baseline, so the ascent is added to keep y the top of the line.
    painter_.drawText(QPointF(x, y + QFontMetricsF(font_).ascent()), text);
    if (lineFeed) {
        LineFeed();
        x = 0;
    } else {
        x += TextWidth(text);
    }
}

void ReportSheet::Centred(const QString& text) {
    x = (kPageWidth - TextWidth(text)) / 2;
    Print(text);
}

void ReportSheet::RightAligned(const QString& text, double right) {
    x = right - TextWidth(text);
    Print(text);
}

void ReportSheet::PrintWrapped(const QString& text, int maxChars) {
    const double left = x;
    for (const QString& line : WrapText(text, maxChars)) {
        x = left;
        Print(line);
    }
}

void ReportSheet::Rule() {
    Line(0, y, kPageWidth, y);
}

void ReportSheet::Line(double x1, double y1, double x2, double y2, double width) {
    painter_.setPen(QPen(Qt::black, width));
    painter_.drawLine(QPointF(x1, y1), QPointF(x2, y2));
}

// Only when y is past a page's top: a block taller than the whole body then starts here instead of
// leaving an empty page behind.
void ReportSheet::NeedRoom(double height) {
    if (paging && y + height > kFooterRule && y > 0)
        NewPage();
}

void ReportSheet::NewPage() {
    // The lines that close one page and open the next are not part of the body: its font
    // goes on after them.
    const QFont body = font_;
    if (pageEnds) {
        // Cleared while it runs, so a new page it causes does not run it again; restored for the
        // next page.
        const auto end = std::exchange(pageEnds, nullptr);
        end(*this);
        pageEnds = end;
    }
    device_.newPage();
    ++page_;
    x = 0;
    y = 0;
    if (continued) {
        // The continuation's own lines must not start yet another page.
        const auto again = std::exchange(continued, nullptr);
        again(*this);
        continued = again;
    }
    font_ = body;
    painter_.setFont(font_);
}

} // namespace tolvar
