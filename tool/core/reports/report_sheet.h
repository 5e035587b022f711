// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QPainter>
#include <QString>

#include <functional>

class QPagedPaintDevice;

namespace tolvar {

// The printed page as the reports lay it out: a Letter page in twips (12240 x 15840) whose
// coordinate 0 lies 720 twips inside the paper's edge, mapped with one scale onto the
// device's real page so that nothing is cut (Letter onto A4 shrinks a little). Text is
// printed at a current position that moves down line by line; a line that would reach the
// footer's rule goes onto a new page, which `pageEnds` closes and `continued` starts (the title
// and page number).
class ReportSheet {
public:
    static constexpr double kScaleWidth = 12240;
    static constexpr double kScaleHeight = 15840;
    static constexpr double kOrigin = -720;
    // The width between the half-inch margins: rules end and texts centre within it, so
    // that the page is as wide on the right of its text as on the left.
    static constexpr double kPageWidth = kScaleWidth + 2 * kOrigin;
    // Where the footer's rule stands: nothing of the body goes below it.
    static constexpr double kFooterRule = 0.9 * kScaleHeight;
    static constexpr double kTwipsPerPoint = 20;

    explicit ReportSheet(QPagedPaintDevice& device);
    bool Active() const { return painter_.isActive(); }
    QPainter& Painter() { return painter_; }

    void SetFont(int points, bool bold = false, bool underline = false);
    double TextWidth(const QString& text) const;
    double TextHeight() const;

    double x = 0;
    double y = 0;
    // Prints at the current position; a line feed moves to the next line at x 0.
    void Print(const QString& text, bool lineFeed = true);
    void Centred(const QString& text);
    // Ends at `right`, on the current line, then moves to the next.
    void RightAligned(const QString& text, double right);
    // The text wrapped at maxChars characters, each line starting at the current x.
    void PrintWrapped(const QString& text, int maxChars);
    void LineFeed() { y += TextHeight(); }
    // A rule across the page at the current y.
    void Rule();
    void Line(double x1, double y1, double x2, double y2, double width = 3);

    // Room for `height` more twips above the footer's rule, else a new page.
    void NeedRoom(double height);
    void NewPage();
    int Page() const { return page_; }
    std::function<void(ReportSheet&)> continued;
    // Closes each page but the last before the next begins (the footer's line).
    std::function<void(ReportSheet&)> pageEnds;
    // Off while the footer is drawn below the body's limit.
    bool paging = true;

private:
    QPainter painter_;
    QPagedPaintDevice& device_;
    QFont font_;
    int page_ = 1;
};

} // namespace tolvar
