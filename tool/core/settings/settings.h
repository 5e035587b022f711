// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <QSettings>
#include <QString>

#include "settings/debug_bits.h"
#include "settings/reg_import.h"

#include <functional>
#include <memory>

namespace tolvar {

inline constexpr const char* kDefaultLanguage = "English US";
// The main loop's interval: shorter ticks only burn the processor, longer ones make live
// data lag behind the engine.
inline constexpr int kRefreshTimerDefault = 200;
inline constexpr int kRefreshTimerMin = 10;
inline constexpr int kRefreshTimerMax = 1000;
inline constexpr int kHighestPort = 8;

// The tool's settings as it reads them once at start-up. A value outside its range is
// replaced by its default (and logged), so the tool always starts with values it can use.
struct SettingsValues {
    QString AppPath;
    QString DisplayVersion;
    QString Language;
    QString ImgPath;
    QString ManPath;
    QString Units;
    int RefreshTimer = kRefreshTimerDefault;
    QString ShopName, ShopAddr1, ShopAddr2, ShopCityStateZip;
    bool Balloons = true;
    bool Quickstart = true;
    // Printed reports are written as PDF files even where a printer exists.
    bool ReportToPdf = false;
    int AutoUpdate = 0;
    int Port = 0;
    uint32_t DebugMode = 0;
};

// The settings store: an INI file of organisation "VKT", application "Tolvar Diagnostic
// System" under the user's config folder. Defaults are written once on a fresh start; a
// store that cannot be written is reported, never silently lost.
class Settings {
public:
    // programFolder is the data folder next to the programs (the default "AppPath").
    explicit Settings(QString programFolder);
    // A store in a given file, for tests and tools.
    Settings(QString programFolder, const QString& file);

    // Writes every missing default and reads the values; false when the store cannot be
    // written (the values are still the defaults then).
    bool Load(SettingsValues& values);
    // Writes one value now; false when it could not be written.
    bool Write(const QString& name, const QVariant& value);
    // Removes one value; false when the store could not be written.
    bool Remove(const QString& name);
    // Imports a registry-export file (the factory layouts) into the store.
    RegImportResult Import(const QString& regFile);
    QVariant Read(const QString& name) const { return store_->value(name); }
    bool Contains(const QString& name) const { return store_->contains(name); }
    QString FileName() const { return store_->fileName(); }
    // Where an unparsable settings file was kept ("" when the file was read).
    const QString& KeptFile() const { return keptFile_; }

private:
    // Opens the store; an empty file means the user's settings file in the config folder.
    void open(const QString& file);
    // A tool that moved (a copy removed, a package installed) leaves its old folders saved:
    // those that no longer hold the data give way to the installed data, saved and logged.
    void fallBackToInstalledData(SettingsValues& values);

    QString programFolder_;
    std::unique_ptr<QSettings> store_;
    QString keptFile_;
};

// The language whose text table exists: the wanted one, or the default (with a log line).
QString KnownLanguage(const QString& wanted, const std::function<bool(const QString&)>& exists);

// The smallest screen area the windows are laid out for.
inline constexpr int kSmallestAreaWidth = 640;
inline constexpr int kSmallestAreaHeight = 480;

// The screen area in pixels: the work area, or where "ScreenMode" is on the stored values
// that exist ("sHeight", "sWidth", "xPix", "yPix"), fitted to the work area. A stored value
// that is no number gives the work area's.
QRect ComputeScreenArea(const Settings& settings, const QRect& workArea);
// The wanted area moved and cut to lie on the work area, and no smaller than the smallest
// area (nor than the work area where that is smaller still).
QRect FitScreenArea(const QRect& wanted, const QRect& workArea);

} // namespace tolvar
