// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace tolvar {

struct Report;
struct ReportHeading;
class TextTable;

// Where a report went, or why it went nowhere.
struct ReportOutcome {
    enum class Kind { Printed, SavedNoPrinter, SavedAsAsked, Failed };
    Kind kind = Kind::Failed;
    // The printer's name, or the PDF file written.
    QString where;
    // A failure: its number (as the printer object numbered them) and description.
    int error = 0;
    QString description;
};

// The report on the default printer (a CUPS queue) or, where none can print or the
// technician asked for files, as a new PDF file in the documents folder.
ReportOutcome OutputReport(const Report& report, const ReportHeading& heading,
                           const TextTable& texts, bool toPdf, const QString& documentsFolder);

// The message that tells the technician where the report went.
QString OutcomeMessage(const ReportOutcome& outcome, const TextTable& texts);

} // namespace tolvar
