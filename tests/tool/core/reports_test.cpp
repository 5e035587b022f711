// SPDX-License-Identifier: GPL-3.0-or-later
// The printed reports as a reader of the paper meets them: written into PDF files and read
// back as text, with each word's place on the page where the place matters.
#include "database/diag_database.h"
#include "mse11_controller.h"
#include "reports/customer_rows.h"
#include "reports/report_sheet.h"
#include "reports/report_writer.h"
#include "reports/text_wrap.h"
#include "texts/text_table.h"

#include <QGuiApplication>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tolvar {
namespace {

// One WrapText case: the text, the most characters a line may hold, and the lines expected back,
// in order.
struct WrapCase {
    const char* text;
    int maxChars;
    std::vector<QString> lines;
};

class WrapTextTest : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WrapTextTest, CutsAtTheLastBlankAndAlwaysMovesOn) {
    EXPECT_EQ(WrapText(GetParam().text, GetParam().maxChars), GetParam().lines);
}

// The cases pin the cutting rule. For "the oxygen sensor is slow" at 12, the first 12 characters
// ("the oxygen s") end mid-word, so the line ends at the blank before "s"; the next line ends
// after "is". Empty text still gives one empty line. A word with no blank inside the limit is cut
// at the limit, so every line uses up some text.
INSTANTIATE_TEST_SUITE_P(
    Texts, WrapTextTest,
    ::testing::Values(WrapCase{"", 10, {""}}, WrapCase{"fits", 10, {"fits"}},
                      WrapCase{"exactly 10", 10, {"exactly 10"}},
                      WrapCase{
                          "the oxygen sensor is slow", 12, {"the oxygen", "sensor is", "slow"}},
                      // A blank at the start cuts nothing; the word goes on as one.
                      WrapCase{" leading blank", 8, {" leading", "blank"}},
                      WrapCase{"   ", 1, {" ", ""}},
                      // A word longer than the line is cut where the line ends.
                      WrapCase{"abcdefghijklmno pq", 6, {"abcdef", "ghijkl", "mno pq"}},
                      WrapCase{"two  blanks here", 4, {"two", "blan", "ks", "here"}}));

// One PrintableId case: the raw id bytes and the text to be shown. The bytes may hold NULs or
// control bytes, so they are built with an explicit length.
struct IdCase {
    std::string raw;
    const char* shown;
};

class PrintableIdTest : public ::testing::TestWithParam<IdCase> {};

TEST_P(PrintableIdTest, ShowsThePrintablePartAndTrimsPadding) {
    EXPECT_EQ(PrintableId(GetParam().raw), GetParam().shown);
}

// Trailing NULs and blanks are trimmed, and a run of unprintable bytes between printable parts
// becomes one blank ("AB", two control bytes, "CD" gives "AB CD"). Forty blanks between "M7" and
// "M74" shrink to one. Unprintable bytes at the end add nothing, and an id with nothing printable
// shows as empty.
INSTANTIATE_TEST_SUITE_P(
    Ids, PrintableIdTest,
    ::testing::Values(IdCase{"ME744-11 1106", "ME744-11 1106"},
                      IdCase{std::string("7A2401 TOLVAR\0\0\0   ", 19), "7A2401 TOLVAR"},
                      IdCase{std::string("\x12\x07", 2), ""}, IdCase{"H<\x1F\xC3\xA9", "H<"},
                      IdCase{"AB\x01\x02"
                             "CD",
                             "AB CD"},
                      IdCase{"M7" + std::string(40, ' ') + "M74", "M7 M74"}, IdCase{"", ""}));

// The rows shown depend on the device number and on the software id string. Device 32 shows rows
// up to 3, with the hardware id, its NUL dropped, under the software part number label. Device 1
// shows 7 rows or 3 depending on the software id. Device 16384 shows 2.
TEST(CustomerIdRows, FollowTheDevice) {
    const CustomerIdRows weber(32, "APP", std::string("ME744\0", 6), "SW 1");
    EXPECT_EQ(weber.LastShown(), 3);
    EXPECT_EQ(weber.Row(2).labelKey, "SWPartNo");
    EXPECT_EQ(weber.Row(2).text, "ME744");
    const CustomerIdRows mse11(1, "", "MSE1.1", "MSE1.1 TPS-AL 2.03");
    EXPECT_EQ(mse11.LastShown(), 7);
    EXPECT_EQ(mse11.Row(6).itemTag, "ECU1.1SerialNum");
    const CustomerIdRows mse10(1, "", "", "MSE1.0");
    EXPECT_EQ(mse10.LastShown(), 3);
    CustomerIdRows delphi(16384, "", "", "");
    EXPECT_EQ(delphi.LastShown(), 2);
    EXPECT_EQ(delphi.Row(1).itemTag, "DelphiEndModel");
    EXPECT_FALSE(delphi.Row(3).shown);
    // Take fills a shown row from raw bytes. The text keeps the printable part, and bytesHex lists
    // every byte in hex only when something was left out. A row past LastShown is refused with
    // false.
    EXPECT_TRUE(delphi.Take(2, std::string("B-650\x01", 6)));
    EXPECT_EQ(delphi.Row(2).text, "B-650");
    EXPECT_EQ(delphi.Row(2).bytesHex, "42 2D 36 35 30 01");
    EXPECT_TRUE(delphi.Take(2, "B-650"));
    EXPECT_EQ(delphi.Row(2).bytesHex, "") << "all of it shown";
    EXPECT_FALSE(delphi.Take(3, "x"));
}

// The older server names its ids crosswise; the rows put the stand-in MSE 1.1's hardware
// part number (the one its ECU PN item reads) under the hardware label.
TEST(CustomerIdRows, TheMse11sPartNumbersStandUnderTheirLabels) {
    // A default-constructed simulated controller; its three id strings are passed in the order
    // customer, hardware, software.
    const eculink::Mse11Controller ecu;
    const CustomerIdRows rows(1, ecu.IdCustomer(), ecu.IdHardware(), ecu.IdSoftware());
    ASSERT_EQ(rows.LastShown(), 7) << "known as an MSE 1.1";
    std::string partNumber;
    // Row 5's item tag names one field of the controller's identification layout; that field's
    // text is the part number to look for under the labels.
    for (const auto& field : eculink::Mse11Controller::IdentificationLayout())
        if (rows.Row(5).itemTag == field.name)
            partNumber = std::string(field.text);
    // An empty part number would make the first contains check below pass trivially.
    ASSERT_FALSE(partNumber.empty());
    EXPECT_EQ(rows.Row(3).labelKey, "HWPartNo");
    EXPECT_TRUE(rows.Row(3).text.contains(QString::fromStdString(partNumber)));
    EXPECT_EQ(rows.Row(2).labelKey, "SWPartNo");
    EXPECT_FALSE(rows.Row(2).text.contains(QString::fromStdString(partNumber)));
}

// A word of the PDF and where it stands, in points from the page's top left.
struct Word {
    // The word as pdftotext prints it inside its word element.
    QString text;
    // Box edges in points; top and bottom grow down the page, so a smaller bottom is higher up.
    double left, top, right, bottom;
    // A 1-based page number, counted from the page elements met before the word.
    int page;
};

class ReportPdf : public ::testing::Test {
protected:
    // Runs once before the fixture's tests, including the parameterised subclass. It makes the GUI
    // application and loads the text database that Texts() reads.
    static void SetUpTestSuite() {
        // argc and argv are static because QGuiApplication keeps references to them for its whole
        // life.
        static int argc = 1;
        static char name[] = "reports_test";
        static char* argv[] = {name, nullptr};
        // Fonts need the GUI application; no window is ever shown.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Constructed after QT_QPA_PLATFORM is set, since the platform plugin is chosen when the
        // application is built.
        app_ = new QGuiApplication(argc, argv);
        // Fills the shared database before the first Texts() call builds its TextTable from it;
        // TOLVAR_DATA_DIR comes from the build.
        DiagLoader::LoadFile(TOLVAR_DATA_DIR "/ttext.ddb", TextsDb());
    }
    // A function-local static, so every test shares one database that lives until the program
    // ends.
    static DiagDatabase& TextsDb() {
        static DiagDatabase db;
        return db;
    }
    const TextTable& Texts() {
        // Built on first use, after SetUpTestSuite has loaded the database; later calls return the
        // same table.
        static const TextTable texts(TextsDb(), "English US");
        return texts;
    }
    static ReportHeading Heading() {
        ReportHeading heading;
        heading.customer.CustomerName = "Ada Brook";
        heading.customer.Address1 = "12 Quay Road";
        heading.customer.City = "Portside";
        heading.customer.State = "ME";
        heading.customer.PostalCode = "04101";
        heading.customer.Make = "Tolvar";
        heading.customer.Model = "TS 125";
        heading.customer.SerialNumber = "SN-4471";
        heading.shopName = "Harbour Engines";
        heading.shopAddr1 = "1 Dock Street";
        heading.shopAddr2 = "-1";
        heading.shopCityStateZip = "Portside ME 04101";
        heading.device = 128;
        heading.idCustomer = "APP-7";
        heading.idHardware = std::string("M74-7000123\0\0\0", 14);
        heading.idSoftware = "CAL-M7-0042";
        heading.product = "Tolvar Diagnostic System 2.1";
        heading.printed = QDateTime(QDate(2024, 5, 6), QTime(14, 30));
        return heading;
    }
    // The report as a PDF file on a page of the given size; its page count.
    int Write(const Report& report, const ReportHeading& heading,
              QPageSize::PageSizeId size = QPageSize::Letter) {
        // Writes to the fixed file name in this test's own temporary folder, replacing any earlier
        // report written by the same test.
        QPdfWriter pdf(Pdf());
        pdf.setPageSize(QPageSize(size));
        // With no margins and 600 dpi, the report alone decides where things stand; the page count
        // comes back from WriteReport.
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setResolution(600);
        return WriteReport(pdf, report, heading, Texts());
    }
    // dir_ belongs to each test object, so the file is removed with the test.
    QString Pdf() const { return dir_.filePath("report.pdf"); }
    // The text as laid out, pages separated by form feeds.
    QString Text() const { return run({"-layout", Pdf(), "-"}); }
    std::vector<Word> Words() const {
        std::vector<Word> words;
        // pdftotext -bbox prints HTML with one word element per word, giving its box, and a page
        // element per page.
        const QString html = run({"-bbox", Pdf(), "-"});
        int page = 0;
        // One alternation matches either a page start tag or a word element; captures 1 to 4 are
        // xMin, yMin, xMax, yMax, and capture 5 is the word.
        static const QRegularExpression item(
            R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
        for (auto match = item.globalMatch(html); match.hasNext();) {
            const auto m = match.next();
            // A page tag only advances the counter; words before the first page tag would carry
            // page 0.
            if (m.captured(0).startsWith("<page")) {
                ++page;
                continue;
            }
            // The brace order follows the Word fields: text, left, top, right, bottom, page.
            words.push_back({m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(),
                             m.captured(3).toDouble(), m.captured(4).toDouble(), page});
        }
        return words;
    }
    static QStringList Lines(const QString& text) {
        QStringList lines;
        // simplified() trims and collapses runs of blanks, so layout spacing does not matter to
        // the startsWith checks.
        for (const QString& line : text.split('\n'))
            lines << line.simplified();
        return lines;
    }

private:
    static QString run(const QStringList& arguments) {
        QProcess process;
        // "-" sends the text to standard output. If pdftotext cannot start, the output is empty
        // and the text checks fail.
        process.start("pdftotext", arguments);
        // Waits up to Qt's default of 30 seconds.
        process.waitForFinished();
        return QString::fromUtf8(process.readAllStandardOutput());
    }
    static inline QGuiApplication* app_ = nullptr;
    QTemporaryDir dir_;
};

// A data display report with three columns, a header row and the given number of item rows; with
// items 2 the rows are "Item1 10 rpm" and "Item2 20 rpm".
Report dataDisplay(int items) {
    ReportTable table;
    table.columns.resize(3);
    table.rows.push_back({"Item", "Value", "Units"});
    for (int i = 1; i <= items; ++i)
        table.rows.push_back({QString("Item%1").arg(i), QString::number(i * 10), "rpm"});
    // The report name and its one table; the header tests expect "frmDataDisplay" to print as
    // "Data Display".
    return {"frmDataDisplay", {table}};
}

// One header case: a name, a change to the standard heading, strings that must and must not
// appear, and one pair of lines to check.
struct HeaderCase {
    const char* what;
    std::function<void(ReportHeading&)> change;
    std::vector<QString> present;
    std::vector<QString> absent;
    // Lines that follow each other with no empty line between.
    std::pair<QString, QString> adjacent;
};

// Takes the PDF helpers from ReportPdf and the case from WithParamInterface.
class ReportHeader : public ReportPdf, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(ReportHeader, PrintsWhatTheCustomerAndControllerHave) {
    ReportHeading heading = Heading();
    GetParam().change(heading);
    // Two rows fit on one page, so every check below runs on one page of text.
    ASSERT_EQ(Write(dataDisplay(2), heading), 1);
    const QString text = Text();
    for (const QString& present : GetParam().present)
        EXPECT_TRUE(text.contains(present)) << present.toStdString() << "\n" << text.toStdString();
    for (const QString& absent : GetParam().absent)
        EXPECT_FALSE(text.contains(absent)) << absent.toStdString();
    const QString first = GetParam().adjacent.first;
    const QString second = GetParam().adjacent.second;
    // An empty first string skips the adjacency check.
    if (!first.isEmpty()) {
        const QStringList lines = Lines(text);
        // Finds the first simplified line that starts with the first string. The very next line
        // must start with the second, so an empty line between them fails.
        const auto at = std::find_if(lines.begin(), lines.end(),
                                     [&first](const QString& l) { return l.startsWith(first); });
        ASSERT_NE(at, lines.end()) << first.toStdString();
        ASSERT_NE(at + 1, lines.end());
        EXPECT_TRUE((at + 1)->startsWith(second)) << (at + 1)->toStdString();
    }
}

// Device 128 with the standard heading prints the ids as listed, and the "-1" in shopAddr2 must
// not appear. Devices 16, 32 and 64 print a Hardware row but no Application row. A make without a
// model prints without its comma, and control bytes in an id are dropped, not shown as hex.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReportHeader,
    ::testing::Values(HeaderCase{"all",
                                 [](ReportHeading&) {},
                                 {"Data Display", "Ada Brook", "Harbour Engines",
                                  "Vehicle Information", "Tolvar, TS 125", "SN-4471",
                                  "Application: APP-7", "Software Part Number: M74-7000123",
                                  "Hardware: CAL-M7-0042", "Tolvar Diagnostic System 2.1",
                                  "Comments"},
                                 {"-1"},
                                 {"Ada Brook", "12 Quay Road"}},
                      HeaderCase{"no second address line",
                                 [](ReportHeading&) {},
                                 {},
                                 {},
                                 {"12 Quay Road", "Portside ME 04101"}},
                      HeaderCase{"second address line",
                                 [](ReportHeading& h) { h.customer.Address2 = "Unit 4"; },
                                 {"Unit 4"},
                                 {},
                                 {"12 Quay Road", "Unit 4"}},
                      HeaderCase{"no vehicle data",
                                 [](ReportHeading& h) {
                                     h.customer.Make.clear();
                                     h.customer.Model.clear();
                                     h.customer.SerialNumber.clear();
                                 },
                                 {"System Controller ID"},
                                 {"Vehicle Information"},
                                 {}},
                      HeaderCase{"make without model",
                                 [](ReportHeading& h) { h.customer.Model.clear(); },
                                 {"Tolvar"},
                                 {"Tolvar,"},
                                 {}},
                      HeaderCase{"Weber-7A",
                                 [](ReportHeading& h) { h.device = 16; },
                                 {"Hardware:"},
                                 {"Application:"},
                                 {}},
                      HeaderCase{"Weber-11",
                                 [](ReportHeading& h) { h.device = 32; },
                                 {"Hardware:"},
                                 {"Application:"},
                                 {}},
                      HeaderCase{"Kokusan",
                                 [](ReportHeading& h) { h.device = 64; },
                                 {"Hardware:"},
                                 {"Application:"},
                                 {}},
                      HeaderCase{"control bytes in an id",
                                 [](ReportHeading& h) { h.idCustomer = "H<\x1F\xC3\xA9"; },
                                 {"Application: H<"},
                                 {"<1F>", "1F"},
                                 {}}),
    [](const auto& test) {
        std::string name = test.param.what;
        // Test names may hold only letters, digits and underscores, so "make without model"
        // becomes "make_without_model".
        std::replace_if(
            name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
        return name;
    });

TEST_F(ReportPdf, ALongGridGoesOnOverPagesAboveTheFooter) {
    // Enough rows to fill at least three Letter pages.
    constexpr int kItems = 70;
    ReportHeading heading = Heading();
    heading.customer.Comments = "Idle hunts when warm.";
    const int pages = Write(dataDisplay(kItems), heading);
    ASSERT_GE(pages, 3);
    // SkipEmptyParts drops the empty piece after the last form feed, so the piece count equals the
    // page count.
    const QStringList text = Text().split('\f', Qt::SkipEmptyParts);
    ASSERT_EQ(text.size(), pages);
    // The \s+ after the number keeps "Item1" from matching "Item10 100 rpm": the item name must be
    // followed by blanks and then ten times its number.
    for (int i = 1; i <= kItems; ++i)
        EXPECT_TRUE(Text().contains(
            QRegularExpression(QString(R"(\bItem%1\s+%2\s+rpm)").arg(i).arg(i * 10))))
            << i;
    for (int page = 2; page <= pages; ++page) {
        const QString sheet = text[page - 1];
        EXPECT_TRUE(sheet.contains("Data Display")) << page;
        EXPECT_TRUE(sheet.contains(QString("Page %1").arg(page))) << page;
        // The header row again above the rows that go on.
        EXPECT_TRUE(sheet.contains(QRegularExpression(R"(Item\s+Value\s+Units)"))) << page;
    }
    // The footer's line on every page, the comments once, on the last; no row reaches the rule.
    for (const QString& sheet : text)
        EXPECT_TRUE(sheet.contains("Tolvar Diagnostic System 2.1"));
    EXPECT_FALSE(text.first().contains("Idle hunts when warm."));
    EXPECT_TRUE(text.last().contains("Idle hunts when warm."));
    // The footer rule's position in points: its distance from the scale origin, times 792 (the
    // Letter height in points), over the scale height.
    const double footerRule =
        (ReportSheet::kFooterRule - ReportSheet::kOrigin) * 792 / ReportSheet::kScaleHeight;
    for (const Word& word : Words()) {
        // Matches the header word as well as the rows; all of them must end above the rule.
        if (word.text.startsWith("Item")) {
            EXPECT_LT(word.bottom, footerRule) << word.text.toStdString() << " p" << word.page;
        }
    }
}

TEST_F(ReportPdf, ALetterPageOnA4KeepsItsRightEdge) {
    ASSERT_EQ(Write(dataDisplay(2), Heading(), QPageSize::A4), 1);
    const std::vector<Word> words = Words();
    ASSERT_FALSE(words.empty());
    // About 595 points wide.
    const QSizeF a4 = QPageSize(QPageSize::A4).size(QPageSize::Point);
    double right = 0;
    for (const Word& word : words)
        right = std::max(right, word.right);
    // The date ends 720 twips inside the scale's right edge: inside the paper, not cut.
    EXPECT_LT(right, a4.width());
    // Above 80 percent of the width, about 476 points, so the right edge still lies near the
    // paper's right side.
    EXPECT_GT(right, a4.width() * 0.8);
}

TEST_F(ReportPdf, CodeTableLeavesOutAbsentColumnsAndWrapsDescriptions) {
    ReportTable table;
    // Going by the checks below, the second column is left out and the third, with 30, is wrapped.
    table.columns = {{}, {false, 0}, {true, 30}, {true, 0}};
    table.rows = {{"Code", "Blink Code", "Description", "Status"},
                  {"P0122", "12", "Throttle position sensor voltage low at idle", "Current"}};
    // The code table report, named "frmTCodes", with one table.
    ASSERT_EQ(Write({"frmTCodes", {table}}, Heading()), 1);
    const QString text = Text();
    EXPECT_FALSE(text.contains("Blink Code"));
    // A 30-character cut puts "Throttle position sensor" (24 characters) on the first line, since
    // adding " voltage" makes 32. The rest goes on the next line.
    EXPECT_TRUE(text.contains(QRegularExpression(R"(P0122\s+Throttle position sensor\s+Current)")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression(R"(\n\s*voltage low at idle)")));
}

} // namespace
} // namespace tolvar
