// SPDX-License-Identifier: GPL-3.0-or-later
#include "main_window/report_output.h"

#include "reports/report_writer.h"
#include "texts/text_table.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>

namespace tolvar {

namespace {

// The printer object's numbers for a report that could not be written at all.
constexpr int kPathFileAccessError = 75;
constexpr int kPrintJobFailed = 482;

// The paper of the technician's country: Letter where US units are the custom, else A4.
QPageSize localPaper() {
    // Only the US imperial measurement system gets Letter. Every other locale, UK imperial
    // included, gets A4.
    return QPageSize(QLocale().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter
                                                                                : QPageSize::A4);
}

// A name no earlier report has: the title and the time, numbered when taken.
QString freshPdfName(const QString& folder, const QString& title) {
    // The stem starts from the translated title, so the file name follows the technician's
    // language.
    QString stem = title;
    // Each run of characters outside letters, digits, underscore and dash becomes a single
    // underscore. For example, "Fault codes / ABS" becomes "Fault_codes_ABS".
    stem.replace(QRegularExpression("[^A-Za-z0-9_-]+"), "_");
    // The time is kept to the second, so two reports with the same title in the same second share
    // a stem and fall to the numbering loop below.
    stem += QDateTime::currentDateTime().toString("_yyyyMMdd-HHmmss");
    QString name = QDir(folder).filePath(stem + ".pdf");
    // Numbering starts at 2. If "X.pdf" exists, "X_2.pdf" is tried, then "X_3.pdf", and so on
    // until a name is free.
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = QDir(folder).filePath(QString("%1_%2.pdf").arg(stem).arg(n));
    return name;
}

ReportOutcome writePdf(const Report& report, const ReportHeading& heading, const TextTable& texts,
                       const QString& folder, ReportOutcome::Kind kind) {
    ReportOutcome outcome;
    // mkpath also succeeds when the folder already exists. On failure the folder itself becomes
    // the description and kind stays Failed.
    if (!QDir().mkpath(folder)) {
        outcome.error = kPathFileAccessError;
        outcome.description = folder;
        return outcome;
    }
    const QString file =
        freshPdfName(folder, QString::fromStdString(texts.Translate(report.titleKey)));
    {
        QPdfWriter pdf(file);
        pdf.setPageSize(localPaper());
        // With zero margins WriteReport gets the whole page, as the printer path gets it through
        // setFullPage, so both outputs lay out alike.
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setTitle(QString::fromStdString(texts.Translate(report.titleKey)));
        pdf.setCreator(heading.product);
        // WriteReport returning 0 counts as failure. The file's path is reported and kind keeps
        // its Failed default.
        if (WriteReport(pdf, report, heading, texts) == 0) {
            outcome.error = kPathFileAccessError;
            outcome.description = file;
            return outcome;
        }
    }
    // The caller's kind is used here, so one writer serves both a PDF the technician asked for and
    // the fallback when no printer can take the job.
    outcome.kind = kind;
    outcome.where = file;
    return outcome;
}

} // namespace

ReportOutcome OutputReport(const Report& report, const ReportHeading& heading,
                           const TextTable& texts, bool toPdf, const QString& documentsFolder) {
    if (toPdf)
        return writePdf(report, heading, texts, documentsFolder, ReportOutcome::Kind::SavedAsAsked);
    // The system default printer comes first. Without one, the first listed printer is used. With
    // none at all, a null QPrinterInfo sends the report to a PDF file.
    const QPrinterInfo info = QPrinterInfo::defaultPrinter().isNull()
                                  ? (QPrinterInfo::availablePrinters().isEmpty()
                                         ? QPrinterInfo()
                                         : QPrinterInfo::availablePrinters().first())
                                  : QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return writePdf(report, heading, texts, documentsFolder,
                        ReportOutcome::Kind::SavedNoPrinter);
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setColorMode(QPrinter::GrayScale);
    printer.setFullPage(true);
    printer.setDocName(QString::fromStdString(texts.Translate(report.titleKey)));
    // A printer that exists but that QPrinter finds invalid also falls back to a file instead of
    // failing.
    if (!printer.isValid())
        return writePdf(report, heading, texts, documentsFolder,
                        ReportOutcome::Kind::SavedNoPrinter);
    // A print fails when WriteReport returns 0 or when the printer is left in its Error state
    // after writing.
    if (WriteReport(printer, report, heading, texts) == 0 ||
        printer.printerState() == QPrinter::Error) {
        // The job is given up: nothing half-printed stays queued.
        printer.abort();
        ReportOutcome failed;
        failed.error = kPrintJobFailed;
        failed.description =
            info.printerName() + ": " + QString::fromStdString(texts.Translate("PrintJobFailed"));
        return failed;
    }
    // where holds the printer's name here, not a file, and OutcomeMessage shows it unchanged.
    ReportOutcome printed;
    printed.kind = ReportOutcome::Kind::Printed;
    printed.where = info.printerName();
    return printed;
}

QString OutcomeMessage(const ReportOutcome& outcome, const TextTable& texts) {
    auto tr = [&texts](const char* key) { return QString::fromStdString(texts.Translate(key)); };
    // The file's name on a line of its own, its folder below: a path breaks badly.
    const QFileInfo file(outcome.where);
    // For "/home/a/Documents/Report.pdf" this gives "Report.pdf" and then "/home/a/Documents" on
    // the next line. Only the two file kinds use it.
    const QString saved = file.fileName() + "\r\n" + QDir::toNativeSeparators(file.path());
    switch (outcome.kind) {
    case ReportOutcome::Kind::Printed:
        return tr("PrintConfirmMsg") + "  " + outcome.where;
    case ReportOutcome::Kind::SavedNoPrinter:
        return tr("NoPrinters") + "\r\n\r\n" + saved;
    case ReportOutcome::Kind::SavedAsAsked:
        return tr("ReportSavedPdf") + "\r\n\r\n" + saved;
    case ReportOutcome::Kind::Failed:
        break;
    }
    // Failed lands here. The error number fills the %1 marker of the translated "PrintFailed"
    // text, and the description follows after a blank line.
    return tr("PrintFailed").arg(outcome.error) + "\r\n\r\n" + outcome.description;
}

} // namespace tolvar
