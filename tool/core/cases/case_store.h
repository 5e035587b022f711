// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cases/case_file.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <string>
#include <vector>

namespace tolvar {

// A page of the install folder in the language: <folder>/<language>/<file> where that
// language ships it, else <folder>/<file>.
QString LanguagePage(const QString& folder, const QString& language, const QString& file);

// The cases folder in the user's data folder, made when missing, with the case DTD of the
// install folder beside the cases; empty when it cannot be made. A save cut short by the end
// of the tool leaves its temporary file: one that holds a whole case whose file is missing
// becomes that file, the others go.
QString CasesFolder(const QString& installFolder);

// A case file as the chooser lists it: the order number, the customer, the vehicle and when
// it was last saved.
struct CaseEntry {
    QString path;
    std::string caseId, customer, vehicle;
    QDateTime saved;
};
// The case files of the folder that load, newest first.
std::vector<CaseEntry> ListCases(const QString& folder);

struct CaseSaveOutcome {
    int code = kCaseSaved;
    std::string caseId;
    bool written = false;  // a file was written (a form without customer or vehicle is not)
    bool unsafeId = false; // the identifier could name a file outside the cases folder
    QString path;          // the file it was (or would have been) written to
};
// Saves a work order that holds any work (HoldsWork) under the form's own identifier, else
// the current one, else a new one: the current case into the file it came from (currentFile,
// when given), any other as "<folder>/<id>.xml". Nothing is written unless the text is
// complete and parses back, so a failure never replaces a good file.
CaseSaveOutcome SaveCase(const QString& folder, const PageForm& form, const std::string& formId,
                         const std::string& currentId, const std::function<std::string()>& newId,
                         const QString& currentFile = {});

struct CaseLoadOutcome {
    int code = kCaseLoaded;
    CaseData data;
    bool unsafeId = false;
};
// Reads a case file: code 8 for no name, "-1" or a missing file, 9 for one that does not
// load, the section codes of ParseCaseXml, 10 for an identifier that is no safe file name.
CaseLoadOutcome LoadCase(const QString& path);

} // namespace tolvar
