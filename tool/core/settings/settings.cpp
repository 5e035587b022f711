// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/settings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

#include <algorithm>
#include <optional>

namespace tolvar {

namespace {

// The file that tells a data folder: the tool cannot start without its texts.
constexpr const char* kTextsFile = "/ttext.ddb";

// One setting written on first start when the store lacks it.
struct Default {
    const char* name;
    QVariant value;
};

// A value read from the store as a whole number, if it is one.
std::optional<qlonglong> wholeNumber(const QVariant& value) {
    bool ok = false;
    // INI values come back as text, so "200" converts, while "abc" fails and gives nullopt.
    const qlonglong number = value.toLongLong(&ok);
    return ok ? std::optional(number) : std::nullopt;
}

bool inRange(const QVariant& value, qlonglong low, qlonglong high) {
    const auto number = wholeNumber(value);
    // Both ends are inclusive; a value that is not a whole number is never in range.
    return number && *number >= low && *number <= high;
}

bool oneOf(const QVariant& value, std::initializer_list<const char*> allowed) {
    const QString text = value.toString();
    // The comparison is exact and case-sensitive: "on" is not "On".
    return std::any_of(allowed.begin(), allowed.end(),
                       [&text](const char* one) { return text == one; });
}

} // namespace

Settings::Settings(QString programFolder) : programFolder_(std::move(programFolder)) {
    open({});
}

Settings::Settings(QString programFolder, const QString& file)
    : programFolder_(std::move(programFolder)) {
    open(file);
}

void Settings::open(const QString& file) {
    // The user's own file alone: its status then tells whether that file could be parsed.
    const QString path =
        file.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                             "/VKT/Tolvar Diagnostic System.ini"
                       : file;
    // With a FormatError status the file exists but could not be parsed; any other status keeps
    // this store.
    store_ = std::make_unique<QSettings>(path, QSettings::IniFormat);
    if (store_->status() != QSettings::FormatError)
        return;
    // QSettings would write the parsable rest over the file at the first change: keep the
    // user's file aside and start from the defaults. Where it cannot be renamed, the folder
    // is not writable and so no write can replace it either.
    const QString aside =
        path + ".unreadable-" + QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss");
    // The old store is dropped before the rename so no object stays bound to the file being moved.
    store_.reset();
    if (QFile::rename(path, aside)) {
        keptFile_ = aside;
        qWarning("Settings file %s cannot be read; kept as %s", qPrintable(path),
                 qPrintable(aside));
    }
    // After a rename this opens an empty store at the same path; if the rename failed it reopens
    // the unparsable file and keptFile_ stays empty.
    store_ = std::make_unique<QSettings>(path, QSettings::IniFormat);
}

bool Settings::Write(const QString& name, const QVariant& value) {
    store_->setValue(name, value);
    store_->sync();
    // isWritable is false for a read-only file, so such a write reports failure even though the
    // value is held in memory.
    return store_->status() == QSettings::NoError && store_->isWritable();
}

bool Settings::Remove(const QString& name) {
    store_->remove(name);
    store_->sync();
    return store_->status() == QSettings::NoError && store_->isWritable();
}

RegImportResult Settings::Import(const QString& regFile) {
    return ImportRegFile(regFile, *store_);
}

bool Settings::Load(SettingsValues& v) {
    // ReportOutput, Port and DebugMode are absent here, so they are never written at start-up and
    // keep their fallbacks until set.
    const Default defaults[] = {
        {"AppPath", programFolder_},
        {"DisplayVersion", QString()},
        {"Language", QString("English US")},
        {"ImgPath", programFolder_ + "/Images"},
        {"ManPath", programFolder_ + "/Manuals"},
        {"Units", QString("English")},
        {"RefreshTimer", 200},
        {"ShopName", QString()},
        {"ShopAddr1", QString()},
        {"ShopAddr2", QString()},
        {"ShopCityStateZip", QString()},
        {"Balloons", QString("On")},
        {"Quickstart", QString("On")},
        {"AutoUpdate", 0},
    };
    bool wrote = false;
    for (const auto& d : defaults) {
        if (!store_->contains(d.name)) {
            store_->setValue(d.name, d.value);
            wrote = true;
        }
    }
    // When nothing was missing no sync happens, and Load reports true even for a read-only store.
    bool saved = true;
    if (wrote) {
        store_->sync();
        saved = store_->status() == QSettings::NoError && store_->isWritable();
    }
    // A value outside its range gives the default, with one log line.
    auto checked = [this](const char* name, const QVariant& fallback,
                          const std::function<bool(const QVariant&)>& valid) {
        // An absent name yields the fallback, which is then judged by the same check.
        const QVariant value = store_->value(name, fallback);
        if (valid(value))
            return value;
        qWarning("Setting %s=%s is out of range; using %s", name, qPrintable(value.toString()),
                 qPrintable(fallback.toString()));
        return fallback;
    };
    // Unchecked: an absent or empty value gives "".
    auto text = [this](const char* name) { return store_->value(name).toString(); };
    auto path = [&](const char* name, const QString& fallback) {
        // A blank or whitespace-only entry gives the fallback.
        return checked(name, fallback,
                       [](const QVariant& value) { return !value.toString().trimmed().isEmpty(); })
            .toString();
    };
    auto onOff = [&](const char* name) {
        return checked(name, "On", [](const QVariant& value) {
                   return oneOf(value, {"On", "Off"});
               }).toString() == "On";
    };
    v.AppPath = path("AppPath", programFolder_);
    // Trailing separators are cut ("C:/Tolvar//" gives "C:/Tolvar"); the size test keeps a lone
    // "/".
    while (v.AppPath.size() > 1 && (v.AppPath.endsWith('/') || v.AppPath.endsWith('\\')))
        v.AppPath.chop(1);
    v.DisplayVersion = text("DisplayVersion");
    v.Language = path("Language", kDefaultLanguage);
    v.ImgPath = path("ImgPath", programFolder_ + "/Images");
    v.ManPath = path("ManPath", programFolder_ + "/Manuals");
    v.Units = checked("Units", "English", [](const QVariant& value) {
                  return oneOf(value, {"English", "Metric"});
              }).toString();
    // 10 to 1000 inclusive; for example 5 gives 200 and one warning.
    v.RefreshTimer = checked("RefreshTimer", kRefreshTimerDefault, [](const QVariant& value) {
                         return inRange(value, kRefreshTimerMin, kRefreshTimerMax);
                     }).toInt();
    v.ShopName = text("ShopName");
    v.ShopAddr1 = text("ShopAddr1");
    v.ShopAddr2 = text("ShopAddr2");
    v.ShopCityStateZip = text("ShopCityStateZip");
    v.Balloons = onOff("Balloons");
    v.Quickstart = onOff("Quickstart");
    // Not written at start-up: reports go to the printer until the technician asks for PDF.
    v.ReportToPdf = checked("ReportOutput", "Printer", [](const QVariant& value) {
                        return oneOf(value, {"Printer", "PDF"});
                    }).toString() == "PDF";
    v.AutoUpdate = checked("AutoUpdate", 0, [](const QVariant& value) {
                       // The upper bound keeps toInt from overflowing.
                       return inRange(value, 0, INT32_MAX);
                   }).toInt();
    // No port yet (0) lets start-up take the lowest free one.
    v.Port = checked("Port", 0, [](const QVariant& value) {
                 return inRange(value, 0, kHighestPort);
             }).toInt();
    v.DebugMode = checked("DebugMode", 0, [](const QVariant& value) {
                      // The whole unsigned 32-bit range, so toUInt keeps every accepted value.
                      return inRange(value, 0, UINT32_MAX);
                  }).toUInt();
    // Runs after the checks, so it judges the already defaulted paths.
    fallBackToInstalledData(v);
    return saved;
}

void Settings::fallBackToInstalledData(SettingsValues& v) {
    // Without the texts file in the installed folder there is no better folder, and the saved ones
    // are kept.
    if (!QFile::exists(programFolder_ + kTextsFile))
        return; // nothing better to offer
    struct Folder {
        const char* name;
        // A reference into the caller's values, so replacing it changes what Load returns.
        QString& value;
        QString installed;
        bool holdsData;
    };
    const Folder folders[] = {
        {"AppPath", v.AppPath, programFolder_, QFile::exists(v.AppPath + kTextsFile)},
        {"ImgPath", v.ImgPath, programFolder_ + "/Images", QFileInfo(v.ImgPath).isDir()},
        {"ManPath", v.ManPath, programFolder_ + "/Manuals", QFileInfo(v.ManPath).isDir()},
    };
    QStringList gone;
    for (const Folder& folder : folders) {
        // A folder that still holds its data, or already is the installed one, is kept; for
        // example, AppPath "D:/Old" without ttext.ddb becomes programFolder_ and is logged as
        // "AppPath=D:/Old".
        if (folder.holdsData || folder.value == folder.installed)
            continue;
        gone << QString("%1=%2").arg(folder.name, folder.value);
        folder.value = folder.installed;
        store_->setValue(folder.name, folder.installed);
    }
    if (gone.isEmpty())
        return;
    // Only a replaced folder triggers a write; the sync's status is not checked here.
    store_->sync();
    qWarning("Saved folders no longer hold the data (%s); using the installed data in %s",
             qPrintable(gone.join(", ")), qPrintable(programFolder_));
}

QString KnownLanguage(const QString& wanted, const std::function<bool(const QString&)>& exists) {
    // The caller's exists decides where texts are looked for.
    if (exists(wanted))
        return wanted;
    qWarning("Language %s has no texts; using %s", qPrintable(wanted), kDefaultLanguage);
    return kDefaultLanguage;
}

QRect FitScreenArea(const QRect& wanted, const QRect& workArea) {
    // The lower bound is min(640, work width) so that std::clamp's low bound never exceeds its
    // high bound on a small screen.
    const int width = std::clamp(wanted.width(), std::min(kSmallestAreaWidth, workArea.width()),
                                 workArea.width());
    const int height = std::clamp(wanted.height(), std::min(kSmallestAreaHeight, workArea.height()),
                                  workArea.height());
    // For a 1024x768 work area at 0,0, a wanted 300x200 at 900,700 becomes 640x480 at 384,288.
    return QRect(
        std::clamp(wanted.left(), workArea.left(), workArea.left() + workArea.width() - width),
        std::clamp(wanted.top(), workArea.top(), workArea.top() + workArea.height() - height),
        width, height);
}

QRect ComputeScreenArea(const Settings& settings, const QRect& workArea) {
    const bool mode = settings.Read("ScreenMode").toBool();
    auto pick = [&](const char* name, int fallback) {
        // With ScreenMode off, or with the name absent, each part takes the work area's own value.
        if (!mode || !settings.Contains(name))
            return fallback;
        const auto number = wholeNumber(settings.Read(name));
        // Only values that fit 16 bits are taken; anything else falls back with a warning.
        if (number && *number >= INT16_MIN && *number <= INT16_MAX)
            return static_cast<int>(*number);
        qWarning("Setting %s=%s is not a number of pixels; using %d", name,
                 qPrintable(settings.Read(name).toString()), fallback);
        return fallback;
    };
    return FitScreenArea(QRect(pick("xPix", workArea.left()), pick("yPix", workArea.top()),
                               pick("sWidth", workArea.width()),
                               pick("sHeight", workArea.height())),
                         workArea);
}

} // namespace tolvar
