#include "settings.h"

#include <QDir>

namespace tolvar {

namespace {

struct Default {
    const char* name;
    QVariant value;
};

} // namespace

Settings::Settings(QString programFolder)
    : programFolder_(std::move(programFolder)),
      store_(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, "VKT",
                                         "Tolvar Diagnostic System")) {}

Settings::Settings(QString programFolder, const QString& file)
    : programFolder_(std::move(programFolder)),
      store_(std::make_unique<QSettings>(file, QSettings::IniFormat)) {}

bool Settings::Write(const QString& name, const QVariant& value) {
    store_->setValue(name, value);
    store_->sync();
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
    bool saved = true;
    if (wrote) {
        store_->sync();
        saved = store_->status() == QSettings::NoError && store_->isWritable();
    }
    auto text = [this](const char* name) { return store_->value(name).toString(); };
    v.AppPath = text("AppPath");
    while (v.AppPath.size() > 1 && (v.AppPath.endsWith('/') || v.AppPath.endsWith('\\')))
        v.AppPath.chop(1);
    v.DisplayVersion = text("DisplayVersion");
    v.Language = text("Language");
    v.ImgPath = text("ImgPath");
    v.ManPath = text("ManPath");
    v.Units = text("Units");
    v.RefreshTimer = store_->value("RefreshTimer").toInt();
    v.ShopName = text("ShopName");
    v.ShopAddr1 = text("ShopAddr1");
    v.ShopAddr2 = text("ShopAddr2");
    v.ShopCityStateZip = text("ShopCityStateZip");
    v.Balloons = text("Balloons") == "On";
    v.Quickstart = text("Quickstart") == "On";
    v.AutoUpdate = store_->value("AutoUpdate").toInt();
    v.Port = store_->value("Port", 0).toInt();
    v.DebugMode = store_->value("DebugMode", 0).toUInt();
    return saved;
}

QRect ComputeScreenArea(const Settings& settings, const QRect& workArea) {
    const bool mode = settings.Read("ScreenMode").toBool();
    auto pick = [&](const char* name, int fallback) {
        return mode && settings.Contains(name) ? settings.Read(name).toInt() : fallback;
    };
    return QRect(pick("xPix", workArea.left()), pick("yPix", workArea.top()),
                 pick("sWidth", workArea.width()), pick("sHeight", workArea.height()));
}

} // namespace tolvar
