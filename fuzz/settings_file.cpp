// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file as the tool reads it at start-up: any bytes as the INI file, every value
// checked, and the screen area computed from it.
#include "fuzz_check.h"
#include "settings/settings.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, std::size_t size) {
    static const QTemporaryDir dir;
    // Every value out of range is logged; a run would drown in it.
    static const auto previous = qInstallMessageHandler(quiet);
    (void)previous;
    const QString file = dir.filePath("Tolvar Diagnostic System.ini");
    {
        QFile ini(file);
        if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        ini.write(reinterpret_cast<const char*>(bytes), static_cast<qint64>(size));
    }
    tolvar::SettingsValues values;
    {
        tolvar::Settings settings(dir.filePath("data"), file);
        settings.Load(values);
        // The values the tool goes on with are always ones it can use.
        FUZZ_CHECK(values.RefreshTimer >= tolvar::kRefreshTimerMin &&
                   values.RefreshTimer <= tolvar::kRefreshTimerMax);
        FUZZ_CHECK(values.Port >= 0 && values.Port <= tolvar::kHighestPort);
        FUZZ_CHECK(values.Units == "English" || values.Units == "Metric");
        FUZZ_CHECK(!values.AppPath.isEmpty() && !values.Language.trimmed().isEmpty());
        // Whatever the stored geometry, the windows' area lies on the screen.
        const QRect work(0, 24, 1280, 776);
        const QRect area = tolvar::ComputeScreenArea(settings, work);
        FUZZ_CHECK(work.contains(area));
        FUZZ_CHECK(area.width() >= tolvar::kSmallestAreaWidth &&
                   area.height() >= tolvar::kSmallestAreaHeight);
        if (!settings.KeptFile().isEmpty())
            QFile::remove(settings.KeptFile());
    }
    return 0;
}
