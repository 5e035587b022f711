// SPDX-License-Identifier: GPL-3.0-or-later
#include "cases/case_store.h"

#include "cases/case_ids.h"
#include "cases/info_browser_model.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace tolvar {

QString LanguagePage(const QString& folder, const QString& language, const QString& file) {
    const QString translated = folder + "/" + language + "/" + file;
    return !language.isEmpty() && QFileInfo::exists(translated) ? translated : folder + "/" + file;
}

namespace {

// Reads one byte past the limit so ParseCaseXml can refuse an oversized file; a file that will not
// open gives an empty array.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(kMaxCaseFileBytes + 1) : QByteArray();
}

// The temporary files of saves that never finished: "<case>.xml.XXXXXX".
void settleLeftovers(const QString& folder) {
    static const QRegularExpression leftover(R"(^(.+\.xml)\.[A-Za-z0-9]{6}$)");
    const QDir dir(folder);
    // Hidden files are listed too, so a leftover whose name starts with a dot is still found.
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden)) {
        const QRegularExpressionMatch match = leftover.match(name);
        if (!match.hasMatch())
            continue;
        const QString path = dir.filePath(name);
        const QString target = dir.filePath(match.captured(1));
        // A leftover becomes the case file only when none exists and it parses as a whole case;
        // otherwise, or if the rename fails, it is removed.
        if (!QFileInfo::exists(target) && ParseCaseXml(contents(path)).code == kCaseLoaded &&
            QFile::rename(path, target))
            continue;
        QFile::remove(path);
    }
}

} // namespace

QString CasesFolder(const QString& installFolder) {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString folder = data + "/Tolvar Diagnostic System/Cases";
    // An empty data location would put the folder at "/Tolvar Diagnostic System/Cases", so it
    // counts as failure.
    if (data.isEmpty() || !QDir().mkpath(folder))
        return {};
    // The copy follows the installed document type, which a newer tool may have extended.
    const QString dtd = folder + "/" + kCaseDtd;
    const QByteArray installed = contents(installFolder + "/" + kCaseDtd);
    // The copy is stored only when the installed DTD was read and differs; a failed store still
    // returns the folder.
    if (!installed.isEmpty() && contents(dtd) != installed)
        StoreCaseFile(dtd, installed);
    settleLeftovers(folder);
    return folder;
}

std::vector<CaseEntry> ListCases(const QString& folder) {
    std::vector<CaseEntry> entries;
    const QDir dir(folder);
    for (const QFileInfo& info : dir.entryInfoList({"*.xml"}, QDir::Files, QDir::Time)) {
        const CaseLoadOutcome loaded = LoadCase(info.filePath());
        // Files lacking a section (codes 1 to 7) stay listed with what they hold.
        if (loaded.code == kCaseFileMissing || loaded.code == kCaseFileUnreadable ||
            loaded.unsafeId)
            continue;
        entries.push_back({info.filePath(), loaded.data.caseId, CaseCustomer(loaded.data),
                           CaseVehicle(loaded.data), info.lastModified()});
    }
    return entries;
}

CaseSaveOutcome SaveCase(const QString& folder, const PageForm& form, const std::string& formId,
                         const std::string& currentId, const std::function<std::string()>& newId,
                         const QString& currentFile) {
    CaseSaveOutcome out;
    // A form without work returns kCaseSaved with written false and no path, so callers must check
    // written.
    if (!HoldsWork(form))
        return out;
    out.caseId = !formId.empty() ? formId : !currentId.empty() ? currentId : newId();
    if (!IsSafeCaseId(out.caseId)) {
        out.unsafeId = true;
        out.code = kCaseNotSaved;
        return out;
    }
    const CaseXml xml = WriteCaseXml(form, out.caseId);
    out.code = xml.code;
    if (xml.code != kCaseSaved)
        return out;
    // The source file is reused only while the id is unchanged; a new form id writes "<id>.xml"
    // and leaves the old file.
    out.path = out.caseId == currentId && !currentFile.isEmpty()
                   ? currentFile
                   : folder + "/" + QString::fromStdString(out.caseId) + ".xml";
    // With an empty folder the path reads "/<id>.xml" but nothing is written.
    out.written = !folder.isEmpty() && StoreCaseFile(out.path, xml.text);
    if (!out.written)
        out.code = kCaseNotSaved;
    return out;
}

CaseLoadOutcome LoadCase(const QString& path) {
    CaseLoadOutcome out;
    if (path.isEmpty() || path == "-1" || !QFileInfo(path).isFile()) {
        out.code = kCaseFileMissing;
        return out;
    }
    QFile file(path);
    // A file that grows after this size check is still caught by the one-byte-over read.
    if (file.size() > kMaxCaseFileBytes || !file.open(QIODevice::ReadOnly)) {
        out.code = kCaseFileUnreadable;
        return out;
    }
    CaseParse parse = ParseCaseXml(file.read(kMaxCaseFileBytes + 1));
    out.code = parse.code;
    out.data = std::move(parse.data);
    // Any parsed result, even one missing a section, becomes kCaseLoadFailed when its id is
    // unsafe, yet keeps its data.
    if (out.code != kCaseFileUnreadable && !IsSafeCaseId(out.data.caseId)) {
        out.unsafeId = true;
        out.code = kCaseLoadFailed;
    }
    return out;
}

} // namespace tolvar
