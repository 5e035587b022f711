// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/report_writer.h"

#include "reports/report_blocks.h"
#include "reports/report_sheet.h"
#include "reports/text_wrap.h"
#include "texts/text_table.h"

#include <QPagedPaintDevice>

#include <algorithm>

namespace tolvar {

namespace {

constexpr double kRightColumn = 0.6 * ReportSheet::kPageWidth;
constexpr double kFooterLift = 1500;
constexpr int kCommentsWrap = 75;
// An identification line longer than this goes on in the next line.
constexpr int kIdWrap = 80;
constexpr int kTitlePoints = 24;
constexpr int kBodyPoints = 12;
constexpr int kCommentsPoints = 14;
constexpr int kFooterPoints = 10;
constexpr double kSpaceLift = 0.9;

// The comm server's devices whose controllers have no application id.
constexpr int32_t kWeber7A = 16;
constexpr int32_t kWeber11 = 32;
constexpr int32_t kKokusan = 64;

QString tr(const TextTable& texts, const char* key) {
    return QString::fromStdString(texts.Translate(key));
}

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

// The settings' "-1" prints as an empty field.
QString shopField(const QString& value) {
    return value == "-1" ? QString() : value;
}

// Left column and right column on one line; the line feed only when asked.
void twoColumns(ReportSheet& sheet, const QString& left, const QString& right,
                bool lineFeed = true) {
    // Both columns print without a line feed, so they share one y; the position ends at the left
    // margin.
    sheet.x = 0;
    sheet.Print(left, false);
    sheet.x = kRightColumn;
    sheet.Print(right, false);
    sheet.x = 0;
    if (lineFeed)
        sheet.LineFeed();
}

void idLine(ReportSheet& sheet, const QString& label, const std::string& id) {
    sheet.x = 0;
    sheet.PrintWrapped(label + ": " + PrintableId(id), kIdWrap);
}

// CRLF and a lone CR both become one line break; an empty text gives one empty line.
std::vector<QString> paragraphs(const QString& text) {
    std::vector<QString> lines;
    QString plain = text;
    plain.replace("\r\n", "\n").replace('\r', '\n');
    for (const QString& line : plain.split('\n'))
        lines.push_back(line);
    return lines;
}

// The rule, the product and the date at the foot of every page.
void printFooterLine(ReportSheet& sheet, const ReportHeading& heading) {
    sheet.SetFont(kFooterPoints);
    // The footer always stands at the footer's rule, however far the body went; after one line the
    // position is lifted back 0.9 of a line so the text sits just under the rule.
    sheet.y = ReportSheet::kFooterRule;
    sheet.Rule();
    sheet.LineFeed();
    sheet.y -= kSpaceLift * sheet.TextHeight();
    // The footer stands below the body's limit: it is drawn, never moved to a new page.
    sheet.paging = false;
    sheet.x = 0;
    sheet.Print(heading.product);
    sheet.RightAligned(QLocale().toString(heading.printed, QLocale::ShortFormat),
                       ReportSheet::kPageWidth);
    sheet.paging = true;
}

} // namespace

// A rule, the centred title and a second rule, then the customer's address beside the shop's, the
// vehicle, and the controller's identification.
void PrintHeader(ReportSheet& sheet, const QString& title, const ReportHeading& heading,
                 const TextTable& texts) {
    sheet.SetFont(kBodyPoints);
    sheet.Rule();
    sheet.LineFeed();
    sheet.y -= kSpaceLift * sheet.TextHeight();
    sheet.SetFont(kTitlePoints);
    sheet.Centred(title);
    sheet.SetFont(kBodyPoints);
    sheet.Rule();
    sheet.LineFeed();

    const CustomerVehicleInfo& c = heading.customer;
    twoColumns(sheet, q(c.CustomerName), shopField(heading.shopName));
    twoColumns(sheet, q(c.Address1), shopField(heading.shopAddr1));
    const QString shopAddr2 = shopField(heading.shopAddr2);
    // Only when either side has a second address line does it take a line; otherwise the city line
    // prints on the same y.
    twoColumns(sheet, q(c.Address2), shopAddr2, !c.Address2.empty() || !shopAddr2.isEmpty());
    twoColumns(sheet, q(c.City) + " " + q(c.State) + "  " + q(c.PostalCode),
               shopField(heading.shopCityStateZip));
    sheet.LineFeed();

    // The headline only when there is vehicle data; the make and serial lines print either way.
    if (!c.Make.empty() || !c.Model.empty() || !c.SerialNumber.empty()) {
        sheet.SetFont(kBodyPoints, true, true);
        sheet.Print(tr(texts, "Vehicle Information"));
        sheet.SetFont(kBodyPoints);
    }
    sheet.Print(q(c.Make) + (c.Model.empty() ? QString() : ", " + q(c.Model)));
    sheet.Print(q(c.SerialNumber));
    sheet.LineFeed();

    sheet.SetFont(kBodyPoints, true, true);
    sheet.Print(tr(texts, "System Controller ID"));
    sheet.SetFont(kBodyPoints);
    // These devices' controllers have no application id, so that line is left out for them.
    if (heading.device != kWeber7A && heading.device != kWeber11 && heading.device != kKokusan)
        idLine(sheet, tr(texts, "Application"), heading.idCustomer);
    idLine(sheet, tr(texts, "Software Part Number"), heading.idHardware);
    idLine(sheet, tr(texts, "Hardware"), heading.idSoftware);
    sheet.LineFeed();
    sheet.LineFeed();
}

void PrintFooter(ReportSheet& sheet, const ReportHeading& heading, const TextTable& texts) {
    // Halfway down what is left, but never back over what is printed.
    sheet.y = std::max(sheet.y, (sheet.y + ReportSheet::kScaleHeight) / 2 - kFooterLift);
    std::vector<QString> comments;
    for (const QString& paragraph : paragraphs(q(heading.customer.Comments)))
        for (const QString& line : WrapText(paragraph, kCommentsWrap))
            comments.push_back(line);
    sheet.SetFont(kBodyPoints);
    // The comment lines are measured at the body size they print in, the headline at its own size,
    // so that both fit together or start a new page together.
    const double lines = sheet.TextHeight() * static_cast<double>(comments.size());
    sheet.SetFont(kCommentsPoints, true, true);
    sheet.NeedRoom(sheet.TextHeight() + lines);
    sheet.x = 0;
    sheet.Print(tr(texts, "Comments"));
    sheet.SetFont(kBodyPoints);
    for (const QString& line : comments)
        sheet.Print(line);

    // The last page's footer line; pageEnds drew it on every earlier page.
    printFooterLine(sheet, heading);
}

int WriteReport(QPagedPaintDevice& device, const Report& report, const ReportHeading& heading,
                const TextTable& texts) {
    // An inactive sheet draws nothing and the result is 0 pages.
    ReportSheet sheet(device);
    if (!sheet.Active())
        return 0;
    const QString title = q(texts.Translate(report.titleKey));
    PrintHeader(sheet, title, heading, texts);
    // Every page has the footer's line; every further page names the report and its number.
    sheet.pageEnds = [&heading](ReportSheet& s) { printFooterLine(s, heading); };
    // The title and the translated "Page" are captured once; s.Page() is already the new page's
    // number when this runs.
    sheet.continued = [title, page = tr(texts, "Page")](ReportSheet& s) {
        s.SetFont(kBodyPoints, true);
        s.Print(title, false);
        s.RightAligned(page + " " + QString::number(s.Page()), ReportSheet::kPageWidth);
        s.Rule();
        s.LineFeed();
    };
    for (const ReportBlock& block : report.blocks)
        PrintBlock(sheet, block);
    PrintFooter(sheet, heading, texts);
    const int pages = sheet.Page();
    sheet.Painter().end();
    return pages;
}

} // namespace tolvar
