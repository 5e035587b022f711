// SPDX-License-Identifier: GPL-3.0-or-later
// The customer and vehicle screen (F6) and the run's customer record behind it: typed in,
// kept while the same controller stays, emptied for another controller or a new job, and
// printed on the reports.
#include "customer_info/customer_screen.h"
#include "data_display/data_display.h"
#include "main_window/report_output.h"
#include "support/main_window_fixture.h"
#include "support/modal_answer.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>

#include <algorithm>

#include <gtest/gtest.h>

namespace tolvar {
namespace {

using testing::CloseNextModal;
using testing::MainWindowTest;
using testing::Pump;

class CustomerScreenTest : public MainWindowTest {
protected:
    void SetUp() override {
        Start();
        main->SetScreenFactory(BarButton::CustomerInfo,
                               [](SystemContext& c) { return new CustomerScreen(c); });
        main->SetScreenFactory(BarButton::Data,
                               [](SystemContext& c) { return new DataDisplay(c); });
        main->HandleCommStatus(7);
    }
    CustomerScreen* Open() {
        main->Button(BarButton::CustomerInfo)->click();
        Pump();
        return dynamic_cast<CustomerScreen*>(main->CurrentScreenWindow());
    }
    static void Type(CustomerScreen& screen, const char* control, const QString& text) {
        if (auto* edit = qobject_cast<QLineEdit*>(screen.Box(control)))
            edit->setText(text);
        else
            static_cast<QPlainTextEdit*>(screen.Box(control))->setPlainText(text);
    }
    static QString Shown(CustomerScreen& screen, const char* control) {
        if (auto* edit = qobject_cast<QLineEdit*>(screen.Box(control)))
            return edit->text();
        return static_cast<QPlainTextEdit*>(screen.Box(control))->toPlainText();
    }
    // The controller connects again, with this hardware id.
    void Reconnect(const std::string& hardware) {
        server->hardware = hardware;
        main->HandleCommStatus(6);
        main->HandleCommStatus(7);
        Pump();
    }
};

TEST_F(CustomerScreenTest, KeepsWhatIsTypedAndShowsTheController) {
    CustomerScreen* screen = Open();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->IdText(2)->text(), "ME744-11");
    EXPECT_EQ(screen->IdLabel(3)->text(), "Hardware Part Number");
    EXPECT_FALSE(screen->IdText(4)->isVisibleTo(screen)) << "rows 4-8 are the MSE 1.1's";
    Type(*screen, "TxtName", "Ada Brook");
    Type(*screen, "txtComments", "Idle hunts\nwhen warm");
    EXPECT_EQ(main->Customer().CustomerName, "Ada Brook") << "into the record as typed";
    main->HandleKey(Qt::Key_Escape, false);
    Pump();
    screen = Open();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(Shown(*screen, "TxtName"), "Ada Brook");
    EXPECT_EQ(Shown(*screen, "txtComments"), "Idle hunts\nwhen warm");
    Reconnect("ME744-11");
    EXPECT_EQ(Shown(*screen, "TxtName"), "Ada Brook") << "the same controller again";
}

// Another controller is another customer's: the boxes empty at once, and closing the
// screen brings nothing of the old customer back.
TEST_F(CustomerScreenTest, AnotherControllerEmptiesTheRecordWithTheScreenOpenOrClosed) {
    for (const bool open : {true, false}) {
        SCOPED_TRACE(open ? "open" : "closed");
        Reconnect("ME744-11");
        CustomerScreen* screen = Open();
        ASSERT_NE(screen, nullptr);
        Type(*screen, "TxtName", "Ada Brook");
        Type(*screen, "TxtSerial", "SN-4471");
        if (!open) {
            main->HandleKey(Qt::Key_Escape, false);
            Pump();
        }
        // Another controller of the same system: the check takes its id in any case.
        Reconnect("me744-11");
        if (open) {
            EXPECT_EQ(Shown(*screen, "TxtName"), "");
            EXPECT_EQ(Shown(*screen, "TxtSerial"), "");
            EXPECT_EQ(screen->IdText(2)->text(), "me744-11") << "the new controller's rows";
            main->HandleKey(Qt::Key_Escape, false);
            Pump();
        }
        EXPECT_EQ(main->Customer().CustomerName, "");
        EXPECT_EQ(main->Customer().SerialNumber, "");
    }
}

// Another vehicle from the menu asks before the typed record goes; a record kept for the
// same job also outlives the next controller's connection.
TEST_F(CustomerScreenTest, AnotherVehicleAsksBeforeTheRecordGoes) {
    struct Case {
        const char* name;   // the record before the choice
        const char* answer; // the button pressed, nullptr: no question expected
        const char* after;
    };
    for (const Case& c : {Case{"Ada Brook", "cmdYes", ""}, Case{"Ada Brook", "cmdNo", "Ada Brook"},
                          Case{"", nullptr, ""}}) {
        SCOPED_TRACE(std::string(c.name) + " " + (c.answer ? c.answer : "-"));
        main->Customer().CustomerName = c.name;
        QString said, window;
        testing::PressInNextModal(c.answer ? c.answer : "cmdNo", &said, &window);
        main->VehicleSelected(3);
        Pump(100);
        EXPECT_EQ(main->Customer().CustomerName, c.after);
        if (c.answer)
            EXPECT_TRUE(said.startsWith("Start a new job?")) << said.toStdString();
        else
            EXPECT_EQ(window, "") << "an empty record is no job to ask about";
        Reconnect(server->hardware == "ME744-11" ? "me744-11" : "ME744-11");
        EXPECT_EQ(main->Customer().CustomerName, c.after) << "the next controller is the job's";
    }
}

// An id with bytes that are no text shows its printable part; the bytes read are given in
// hexadecimal to the mouse and to a screen reader, and only where something was left out.
TEST_F(CustomerScreenTest, IdsShowTheirPrintablePartAndTheBytesOnRequest) {
    server->customer = "H<\x1F\xC3\xA9";
    Reconnect("ME744-11");
    CustomerScreen* screen = Open();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->IdText(1)->text(), "H<");
    EXPECT_EQ(screen->IdText(1)->toolTip(), "Bytes as read (hexadecimal): 48 3C 1F C3 A9");
    EXPECT_EQ(screen->IdText(1)->accessibleDescription(), screen->IdText(1)->toolTip());
    EXPECT_EQ(screen->IdText(2)->text(), "ME744-11");
    EXPECT_EQ(screen->IdText(2)->accessibleDescription(), "") << "nothing left out";
}

// City, state and postal code have captions of their own; a one-line box reached by Tab
// selects its text, a click never does, and the comments never select all.
TEST_F(CustomerScreenTest, CaptionedBoxesAndSelectionOnlyByTab) {
    CustomerScreen* screen = Open();
    ASSERT_NE(screen, nullptr);
    for (const auto& [control, caption] :
         {std::pair{"TxtCity", "City"}, {"TxtState", "State"}, {"TxtZip", "ZIP code"}}) {
        const auto labels = screen->findChildren<QLabel*>();
        QWidget* box = screen->Box(control);
        const auto label = std::find_if(labels.begin(), labels.end(),
                                        [box](QLabel* l) { return l->buddy() == box; });
        ASSERT_NE(label, labels.end()) << control;
        EXPECT_EQ((*label)->text(), caption);
        EXPECT_TRUE((*label)->isVisible()) << control;
    }
    Type(*screen, "TxtCity", "Portside");
    Type(*screen, "txtComments", "Idle hunts when warm");
    struct Case {
        const char* control;
        Qt::FocusReason reason;
        bool selected;
    };
    for (const Case& c :
         {Case{"TxtCity", Qt::TabFocusReason, true}, Case{"TxtCity", Qt::MouseFocusReason, false},
          Case{"txtComments", Qt::TabFocusReason, false},
          Case{"txtComments", Qt::MouseFocusReason, false}}) {
        SCOPED_TRACE(std::string(c.control) + " " + std::to_string(c.reason));
        screen->CloseButton()->setFocus();
        Pump();
        screen->Box(c.control)->setFocus(c.reason);
        Pump();
        if (auto* edit = qobject_cast<QLineEdit*>(screen->Box(c.control)))
            EXPECT_EQ(edit->hasSelectedText(), c.selected);
        else
            EXPECT_EQ(
                static_cast<QPlainTextEdit*>(screen->Box(c.control))->textCursor().hasSelection(),
                c.selected);
    }
}

// F8 on the Data Display writes the report with the customer on it; the message names
// the file.
TEST_F(CustomerScreenTest, PrintedReportCarriesTheCustomer) {
    QTemporaryDir documents;
    main->SetDocumentsFolder(documents.path());
    main->CurrentSettings().ReportToPdf = true;
    main->Customer().CustomerName = "Ada Brook";
    main->Customer().Comments = "Idle hunts when warm";
    main->Button(BarButton::Data)->click();
    Pump();
    QString said;
    CloseNextModal(&said);
    main->Button(BarButton::Print)->click();
    Pump(200);
    const QStringList files = QDir(documents.path()).entryList({"*.pdf"});
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(said.contains(files.first())) << said.toStdString();
    QProcess text;
    text.start("pdftotext", {"-layout", QDir(documents.path()).filePath(files.first()), "-"});
    text.waitForFinished();
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    for (const char* expected : {"Data Display", "Ada Brook", "Idle hunts when warm",
                                 "Engine Speed", "Software Part Number: ME744-11"})
        EXPECT_TRUE(printed.contains(expected)) << expected << "\n" << printed.toStdString();
    EXPECT_FALSE(printed.contains("Application:")) << "a Weber-11 has no application id";
}

// A report that cannot be written says why, with the printer object's number, and no
// confirmation; nothing half-written is left.
TEST_F(CustomerScreenTest, AReportThatCannotBeWrittenSaysWhy) {
    QTemporaryDir parent;
    QFile blocker(parent.filePath("not-a-folder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    main->SetDocumentsFolder(parent.filePath("not-a-folder/Documents"));
    main->CurrentSettings().ReportToPdf = true;
    main->Button(BarButton::Data)->click();
    Pump();
    QString said;
    CloseNextModal(&said);
    main->Button(BarButton::Print)->click();
    Pump(200);
    EXPECT_TRUE(said.startsWith("Unexpected error #75 when printing.\r\n\r\n"))
        << said.toStdString();
    EXPECT_FALSE(said.contains("printer:"));
}

TEST(ReportOutcomeMessage, SaysWhereTheReportWent) {
    DiagDatabase db;
    DiagLoader::LoadFile(TOLVAR_DATA_DIR "/ttext.ddb", db);
    const TextTable texts(db, "English US");
    ReportOutcome printed{ReportOutcome::Kind::Printed, "Workshop-Laser", 0, {}};
    EXPECT_EQ(OutcomeMessage(printed, texts), "Report sent to the printer:  Workshop-Laser");
    ReportOutcome saved{ReportOutcome::Kind::SavedNoPrinter, "/home/ada/Documents/r.pdf", 0, {}};
    EXPECT_EQ(OutcomeMessage(saved, texts),
              "No printer is installed; the report is saved as a PDF file.\r\n\r\nr.pdf\r\n"
              "/home/ada/Documents");
}

} // namespace
} // namespace tolvar
