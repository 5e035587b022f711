// SPDX-License-Identifier: GPL-3.0-or-later
#include "cases/case_store.h"

#include "cases/case_ids.h"
#include "cases/info_browser_model.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace tolvar {

QString LanguagePage(const QString& folder, const QString& language, const QString& file) {
    const QString translated = folder + "/" + language + "/" + file;
    return !language.isEmpty() && QFileInfo::exists(translated) ? translated : folder + "/" + file;
}

QString CasesFolder(const QString& installFolder) {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString folder = data + "/Tolvar Diagnostic System/Cases";
    if (data.isEmpty() || !QDir().mkpath(folder))
        return {};
    const QString dtd = folder + "/" + kCaseDtd;
    if (!QFileInfo::exists(dtd))
        QFile::copy(installFolder + "/" + kCaseDtd, dtd);
    return folder;
}

CaseSaveOutcome SaveCase(const QString& folder, const PageForm& form, const std::string& formId,
                         const std::string& currentId, const std::function<std::string()>& newId) {
    CaseSaveOutcome out;
    if (!NamesCustomerOrVehicle(form))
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
    const QString path = folder + "/" + QString::fromStdString(out.caseId) + ".xml";
    out.written = !folder.isEmpty() && StoreCaseFile(path, xml.text);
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
    if (file.size() > kMaxCaseFileBytes || !file.open(QIODevice::ReadOnly)) {
        out.code = kCaseFileUnreadable;
        return out;
    }
    CaseParse parse = ParseCaseXml(file.read(kMaxCaseFileBytes + 1));
    out.code = parse.code;
    out.data = std::move(parse.data);
    if (out.code != kCaseFileUnreadable && !IsSafeCaseId(out.data.caseId)) {
        out.unsafeId = true;
        out.code = kCaseLoadFailed;
    }
    return out;
}

} // namespace tolvar
