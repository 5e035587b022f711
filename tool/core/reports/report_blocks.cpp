// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/report_blocks.h"

#include "reports/report_sheet.h"
#include "reports/text_wrap.h"

#include <algorithm>
#include <numeric>

namespace tolvar {

namespace {

// The width between the half-inch margins, 12240 - 2 * 720 = 10800 twips; every block centres
// itself within it.
constexpr double kWidth = ReportSheet::kPageWidth;
constexpr int kTablePoints = 16;
// Between two columns, and from a column's rule to its text.
constexpr double kGap = 200;
// A column's text starts kInset past its left rule, so the other half of kGap is left between its
// widest text and the next rule.
constexpr double kInset = 100;
// Above and below each row's rule.
constexpr double kRowPad = 25;
constexpr double kBoxPen = 12;
constexpr double kThinPen = 3;
constexpr int kMeterCaptionPoints = 16;
constexpr int kMeterValuePoints = 66;
constexpr int kBoxCaptionPoints = 20;
constexpr int kBoxValuePoints = 60;
constexpr int kBoxUnitsPoints = 18;
constexpr double kBoxMargin = 120;
constexpr int kHeadlinePoints = 14;
constexpr int kTextPoints = 16;
// The width a picture gets before any shrinking, 0.9 * 10800 = 9720 twips.
constexpr double kPictureWidth = 0.9 * kWidth;

// A table's cells as lines, its columns' widths (an absent one -kGap, which cancels its
// gap) and the x where each column's text starts.
struct TableLayout {
    // Indexed row, then column, then wrapped line; row 0 is the header.
    std::vector<std::vector<std::vector<QString>>> cells;
    std::vector<double> widths;
    std::vector<double> textX;
    // The table's outer edges, centred on the page.
    double left = 0;
    double right = 0;
};

// A column's width is the widest line of any of its cells, header included; a row shorter than the
// columns gets empty cells, and a row's cells past the last column are ignored. Example: widths
// 1000 and 2000 over two columns give 3000 + 2 * 200 = 3400, so the table runs from (10800 - 3400)
// / 2 = 3700 to 7100.
TableLayout layOut(ReportSheet& sheet, const ReportTable& table) {
    TableLayout layout;
    const std::size_t columns = table.columns.size();
    layout.widths.assign(columns, 0);
    for (const std::vector<QString>& row : table.rows) {
        std::vector<std::vector<QString>> cells(columns);
        for (std::size_t c = 0; c < columns; ++c) {
            const QString text = c < row.size() ? row[c] : QString();
            const int wrap = table.columns[c].wrapAt;
            cells[c] = wrap > 0 ? WrapText(text, wrap) : std::vector<QString>{text};
            for (const QString& line : cells[c])
                layout.widths[c] = std::max(layout.widths[c], sheet.TextWidth(line));
        }
        layout.cells.push_back(std::move(cells));
    }
    // An absent column's width of -kGap plus the kGap added for each column comes to 0, so it
    // takes no room and its rule falls on the one before.
    for (std::size_t c = 0; c < columns; ++c)
        if (!table.columns[c].present)
            layout.widths[c] = -kGap;
    const double total = std::accumulate(layout.widths.begin(), layout.widths.end(), 0.0) +
                         kGap * static_cast<double>(columns);
    layout.left = (kWidth - total) / 2;
    layout.right = layout.left + total;
    double x = layout.left;
    for (std::size_t c = 0; c < columns; ++c) {
        layout.textX.push_back(x + kInset);
        x += layout.widths[c] + kGap;
    }
    return layout;
}

// The tallest cell decides: its line count times the text height, plus kRowPad above and below; a
// row with no cells still counts one line.
double rowHeight(const ReportSheet& sheet, const std::vector<std::vector<QString>>& cells) {
    std::size_t lines = 1;
    for (const auto& cell : cells)
        lines = std::max(lines, cell.size());
    return sheet.TextHeight() * static_cast<double>(lines) + 2 * kRowPad;
}

// The left edge runs from `top` down to the current y, then each present column's right rule; an
// absent column's rule is skipped because it would fall on the previous one.
void verticals(ReportSheet& sheet, const ReportTable& table, const TableLayout& layout,
               double top) {
    sheet.Line(layout.left, top, layout.left, sheet.y, kThinPen);
    double x = layout.left;
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
        x += layout.widths[c] + kGap;
        if (table.columns[c].present)
            sheet.Line(x, top, x, sheet.y, kThinPen);
    }
}

// Each present cell starts again at the row's top, so cells print side by side; y then moves to
// the row's full height, whichever cell was tallest. The header row is boxed with the thick pen
// above and below, other rows get a thin rule beneath.
void printRow(ReportSheet& sheet, const ReportTable& table, const TableLayout& layout,
              std::size_t row) {
    const auto& cells = layout.cells[row];
    const double top = sheet.y;
    const double height = rowHeight(sheet, cells);
    for (std::size_t c = 0; c < cells.size(); ++c) {
        if (!table.columns[c].present)
            continue;
        sheet.y = top + kRowPad;
        for (const QString& line : cells[c]) {
            sheet.x = layout.textX[c];
            sheet.Print(line);
        }
    }
    sheet.y = top + height;
    sheet.Line(layout.left, sheet.y, layout.right, sheet.y, row == 0 ? kBoxPen : kThinPen);
    if (row == 0)
        sheet.Line(layout.left, top, layout.right, top, kBoxPen);
}

// A table with no rows or no columns prints nothing, not even its caption.
void printTable(ReportSheet& sheet, const ReportTable& table) {
    if (table.rows.empty() || table.columns.empty())
        return;
    sheet.SetFont(kTablePoints);
    if (!table.caption.isEmpty())
        sheet.Centred(table.caption);
    const TableLayout layout = layOut(sheet, table);
    sheet.y += kRowPad;
    // If twice the header row's height is not left above the footer, the table starts on a new
    // page.
    sheet.NeedRoom(rowHeight(sheet, layout.cells[0]) * 2);
    // The verticals of each page's part run from this top, which moves to the repeated header
    // after a break.
    double top = sheet.y;
    printRow(sheet, table, layout, 0);
    for (std::size_t row = 1; row < layout.cells.size(); ++row) {
        // A row that would reach the footer goes on the next page, under the header row.
        if (sheet.y + rowHeight(sheet, layout.cells[row]) > ReportSheet::kFooterRule) {
            // The part on this page gets its verticals before the break, down to the last row
            // printed.
            verticals(sheet, table, layout, top);
            sheet.NewPage();
            sheet.SetFont(kTablePoints);
            sheet.y += kRowPad;
            top = sheet.y;
            printRow(sheet, table, layout, 0);
        }
        printRow(sheet, table, layout, row);
    }
    verticals(sheet, table, layout, top);
    // The position ends at the left margin, one line of the table's font below the last rule.
    sheet.x = 0;
    sheet.LineFeed();
}

// The left text is centred on a third of the width (3600 twips) and the right on two thirds
// (7200); both start at the same top, and y ends below the right one.
void meterLine(ReportSheet& sheet, int points, const QString& left, const QString& right) {
    sheet.SetFont(points);
    const double top = sheet.y;
    sheet.x = kWidth / 3 - sheet.TextWidth(left) / 2;
    sheet.Print(left);
    sheet.y = top;
    sheet.x = 2 * kWidth / 3 - sheet.TextWidth(right) / 2;
    sheet.Print(right);
}

void printMeterGrid(ReportSheet& sheet, const ReportMeterGrid& grid) {
    // A copy resized to four: missing meters print as empty texts, any beyond the fourth are
    // dropped.
    std::vector<ReportMeter> meters = grid.meters;
    meters.resize(4);
    sheet.SetFont(kMeterCaptionPoints);
    const double caption = sheet.TextHeight();
    sheet.SetFont(kMeterValuePoints);
    // One pair's height is its caption and units lines at the small size plus the value line at
    // the large size.
    const double pairHeight = 2 * caption + sheet.TextHeight();
    sheet.NeedRoom(2 * pairHeight + kRowPad);
    sheet.y += kRowPad;
    const double top = sheet.y;
    for (std::size_t pair = 0; pair < 2; ++pair) {
        const ReportMeter& a = meters[2 * pair];
        const ReportMeter& b = meters[2 * pair + 1];
        meterLine(sheet, kMeterCaptionPoints, a.caption, b.caption);
        meterLine(sheet, kMeterValuePoints, a.value, b.value);
        meterLine(sheet, kMeterCaptionPoints, a.units, b.units);
    }
    const double bottom = sheet.y;
    // Closed at the top as well, so the four meters read as one table.
    sheet.Line(kWidth / 6, top, 5 * kWidth / 6, top);
    // Both pairs are equally tall, so halfway falls between them.
    sheet.Line(kWidth / 6, (top + bottom) / 2, 5 * kWidth / 6, (top + bottom) / 2);
    sheet.Line(kWidth / 6, bottom, 5 * kWidth / 6, bottom);
    // Rules at 1800, 5400 and 9000 twips frame two cells centred on 3600 and 7200, where meterLine
    // puts the texts.
    for (const double x : {kWidth / 6, kWidth / 2, 5 * kWidth / 6})
        sheet.Line(x, top, x, bottom);
    sheet.x = 0;
    sheet.LineFeed();
}

// The frame is as wide as the widest text of any pane, at the size it prints, plus kBoxMargin each
// side, and centred; the height used to ask for room is every line of every pane. No panes, no
// box.
void printMeterBox(ReportSheet& sheet, const ReportMeterBox& box) {
    if (box.panes.empty())
        return;
    double widest = 0;
    double height = 0;
    for (const ReportMeter& pane : box.panes)
        for (const auto& [points, text] : {std::pair{kBoxCaptionPoints, pane.caption},
                                           {kBoxValuePoints, pane.value},
                                           {kBoxUnitsPoints, pane.units}}) {
            sheet.SetFont(points);
            widest = std::max(widest, sheet.TextWidth(text));
            height += sheet.TextHeight();
        }
    sheet.NeedRoom(height + 4 * kRowPad);
    sheet.y += kRowPad;
    const double top = sheet.y;
    sheet.y += kRowPad;
    for (std::size_t p = 0; p < box.panes.size(); ++p) {
        const ReportMeter& pane = box.panes[p];
        // Each further pane opens with a rule as wide as the frame.
        if (p > 0) {
            sheet.Line(kWidth / 2 - widest / 2 - kBoxMargin, sheet.y,
                       kWidth / 2 + widest / 2 + kBoxMargin, sheet.y);
            sheet.y += kRowPad;
        }
        sheet.SetFont(kBoxCaptionPoints);
        sheet.Centred(pane.caption);
        sheet.SetFont(kBoxValuePoints);
        sheet.Centred(pane.value);
        sheet.SetFont(kBoxUnitsPoints);
        sheet.Centred(pane.units);
    }
    sheet.y += kRowPad;
    const QRectF frame(kWidth / 2 - widest / 2 - kBoxMargin, top, widest + 2 * kBoxMargin,
                       sheet.y - top);
    // No brush, so the frame drawn last does not paint over the texts inside it.
    sheet.Painter().setPen(QPen(Qt::black, kThinPen));
    sheet.Painter().setBrush(Qt::NoBrush);
    sheet.Painter().drawRect(frame);
    sheet.x = 0;
    sheet.LineFeed();
}

// A picture without a painter prints nothing. Example: aspect 2 gives 9720 x 19440, taller than
// 0.75 * 14256 = 10692, so it becomes 5346 x 10692, keeping its aspect.
void printPicture(ReportSheet& sheet, const ReportPicture& picture) {
    if (!picture.paint)
        return;
    double width = kPictureWidth;
    double height = width * picture.aspect;
    // A picture taller than a page's body is made smaller, never cut.
    const double room = ReportSheet::kFooterRule * 0.75;
    if (height > room) {
        width *= room / height;
        height = room;
    }
    sheet.NeedRoom(height);
    const QRectF target((kWidth - width) / 2, sheet.y, width, height);
    // Saved and restored around the owner's drawing, so pen, brush or transform it changes do not
    // reach the blocks that follow.
    sheet.Painter().save();
    picture.paint(sheet.Painter(), target);
    sheet.Painter().restore();
    // The owner's drawing does not move the position; the sheet moves below the picture itself.
    sheet.y += height;
    sheet.x = 0;
    sheet.LineFeed();
}

// The headline is bold and underlined at the left margin, with a blank line after it. Each line is
// split at line breaks and stray carriage returns removed, then each part wraps at the indent,
// e.g. indent 0.1 puts every wrapped line at 1080 twips.
void printText(ReportSheet& sheet, const ReportText& text) {
    if (!text.headline.isEmpty()) {
        sheet.SetFont(kHeadlinePoints, true, true);
        sheet.x = 0;
        sheet.Print(text.headline);
        sheet.LineFeed();
    }
    sheet.SetFont(kTextPoints);
    for (const QString& line : text.lines)
        for (QString part : line.split('\n')) {
            part.remove('\r');
            sheet.x = kWidth * text.indent;
            sheet.PrintWrapped(part, text.wrapAt);
        }
}

} // namespace

void PrintBlock(ReportSheet& sheet, const ReportBlock& block) {
    std::visit(
        [&sheet](const auto& b) {
            using B = std::decay_t<decltype(b)>;
            // ReportText is the one alternative the chain leaves, so it is the else branch.
            if constexpr (std::is_same_v<B, ReportTable>)
                printTable(sheet, b);
            else if constexpr (std::is_same_v<B, ReportMeterGrid>)
                printMeterGrid(sheet, b);
            else if constexpr (std::is_same_v<B, ReportMeterBox>)
                printMeterBox(sheet, b);
            else if constexpr (std::is_same_v<B, ReportPicture>)
                printPicture(sheet, b);
            else
                printText(sheet, b);
        },
        block);
}

} // namespace tolvar
