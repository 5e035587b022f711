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
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>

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

TEST_F(CustomerScreenTest, ANewJobFromTheVehicleMenuEmptiesTheRecord) {
    main->Customer().CustomerName = "Ada Brook";
    main->VehicleSelected(3);
    EXPECT_EQ(main->Customer().CustomerName, "");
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
