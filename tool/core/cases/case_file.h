// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cases/case_form.h"

#include <QByteArray>
#include <QString>

#include <string>
#include <vector>

namespace tolvar {

// Result codes of saving a case: 0 saved, 1 to 7 the first section (kCaseSections) that
// could not be written, 8 any other failure (nothing written, the old file kept).
inline constexpr int kCaseSaved = 0;
inline constexpr int kCaseNotSaved = 8;
// Result codes of loading a case: 0 loaded (or the choice cancelled), 1 to 7 the first
// section that could not be filled, 8 no such file, 9 a file that does not load as a case,
// 10 any other failure.
inline constexpr int kCaseLoaded = 0;
inline constexpr int kCaseFileMissing = 8;
inline constexpr int kCaseFileUnreadable = 9;
inline constexpr int kCaseLoadFailed = 10;

// A case file is outside input: anything larger is refused before it is parsed.
inline constexpr qsizetype kMaxCaseFileBytes = 2 * 1024 * 1024;
// The document type every case file names, beside the file in the cases folder.
inline constexpr char kCaseDtd[] = "assert.dtd";

struct CaseXml {
    int code = kCaseNotSaved;
    QByteArray text;
};
// The case file of a form: the ASK sections, then SEE, EXPLAIN, REPAIR and TEST. Values
// keep every character XML can carry (control characters other than tab and line breaks
// cannot be stored and are left out). The text is parsed back before it counts as written.
CaseXml WriteCaseXml(const PageForm& form, const std::string& caseId);

struct CaseParse {
    int code = kCaseFileUnreadable;
    CaseData data;
};
// Reads a case file, refusing what could harm the tool: a document type other than the case
// file's own (no internal subset, so no entity declarations), other encodings than UTF-8, too
// large a file; code 1 to 7 names the first section (in filling order) the file lacks.
CaseParse ParseCaseXml(const QByteArray& text);

// What loading a case does to the form: per control (by section and field position) a value,
// a checked state, a list option to add (a value the list does not offer is kept), or the
// report list's HTML.
struct FieldFill {
    int section = 0;
    int field = 0;
    bool setValue = false;
    std::string value;
    bool setChecked = false;
    bool checked = false;
    bool addOption = false;
    bool setHtml = false;
    std::string html;
};
struct FillPlan {
    int code = kCaseLoaded;
    std::vector<FieldFill> fills;
};
// The sections are filled in the order CUSTOMER, ASK_REST, SEE, EXPLAIN, REPAIR, TEST and
// VEHICLE last, so that the vehicle lists see the rest of the form.
FillPlan PlanFill(const PageForm& form, const CaseData& data);

// What brings a form that could not be saved back into a fresh page of the same form: each
// control the fresh form has again takes its value, checked state or report list.
FillPlan RestorePlan(const PageForm& form, const PageForm& kept);

// Writes a case file atomically: an old file is replaced only once the new one is complete.
bool StoreCaseFile(const QString& path, const QByteArray& text);

} // namespace tolvar
