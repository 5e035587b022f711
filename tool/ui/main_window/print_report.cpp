// SPDX-License-Identifier: GPL-3.0-or-later
// F8: the open screen's report, headed with the workshop, the customer and the controller,
// printed or written as a PDF file.
#include "main_window/main_window.h"

#include "binding/dbus_comm_server.h"
#include "main_window/report_output.h"
#include "reports/report.h"
#include "reports/report_writer.h"
#include "windows/screen_window.h"

#include <QApplication>
#include <QDateTime>
#include <QStandardPaths>

namespace tolvar {

namespace {

// How long the note that a report was printed stays.
constexpr int kPrintedNoteMs = 2000;

} // namespace

void MainWindow::printReport() {
    if (!current_ || !current_->HasReport())
        return;
    Report report;
    current_->ComposeReport(report);
    if (report.Empty())
        return;
    ReportHeading heading;
    heading.customer = customer_;
    heading.shopName = values_.ShopName;
    heading.shopAddr1 = values_.ShopAddr1;
    heading.shopAddr2 = values_.ShopAddr2;
    heading.shopCityStateZip = values_.ShopCityStateZip;
    CommServer* server = binding_ ? binding_->Server() : nullptr;
    heading.device = server ? server->Device() : 0;
    heading.idCustomer = idCustomer_;
    heading.idHardware = idHardware_;
    heading.idSoftware = idSoftware_;
    heading.product = QApplication::applicationName() + " " + values_.DisplayVersion;
    heading.printed = QDateTime::currentDateTime();
    const QString documents =
        documents_.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                             : documents_;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const ReportOutcome outcome =
        OutputReport(report, heading, texts_, values_.ReportToPdf, documents);
    QApplication::restoreOverrideCursor();
    // A printed report is confirmed briefly; a file's name stays until it is read.
    const bool printed = outcome.kind == ReportOutcome::Kind::Printed;
    ShowMessage(OutcomeMessage(outcome, texts_).toStdString(), printed ? kPrintedNoteMs : 0, false);
}

} // namespace tolvar
