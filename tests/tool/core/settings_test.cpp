// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/settings.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace tolvar {
namespace {

class SettingsStore : public ::testing::Test {
protected:
    // A fresh temporary folder per test, removed with the test.
    QTemporaryDir dir;
    QString File() const { return dir.filePath("Tolvar Diagnostic System.ini"); }
};

TEST_F(SettingsStore, DefaultsAreWrittenOnceOnAFreshStart) {
    SettingsValues values;
    {
        // The scope ends this store before the raw file is read and before a second store opens
        // the same file.
        Settings settings("/opt/tolvar/share/tolvar", File());
        ASSERT_TRUE(settings.Load(values));
    }
    EXPECT_EQ(values.Language, "English US");
    EXPECT_EQ(values.Units, "English");
    EXPECT_EQ(values.RefreshTimer, 200);
    // The image folder is the program folder given to the constructor plus "/Images".
    EXPECT_EQ(values.ImgPath, "/opt/tolvar/share/tolvar/Images");
    EXPECT_TRUE(values.Balloons);
    // Port is not written to the file (checked below), yet it loads as 0.
    EXPECT_EQ(values.Port, 0);
    EXPECT_EQ(values.DebugMode, 0u);

    QFile ini(File());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray first = ini.readAll();
    ini.close();
    // The raw file holds each value that has a default, in key=value form.
    EXPECT_TRUE(first.contains("RefreshTimer=200"));
    EXPECT_FALSE(first.contains("Port=")) << "values without a default are not written";

    {
        // A different program folder this time; AppPath still comes from the file, so stored
        // values are not replaced by defaults.
        Settings settings("/elsewhere", File());
        settings.Write("Units", "Metric");
        SettingsValues again;
        ASSERT_TRUE(settings.Load(again));
        EXPECT_EQ(again.Units, "Metric");
        EXPECT_EQ(again.AppPath, "/opt/tolvar/share/tolvar") << "kept, not written again";
    }
}

TEST_F(SettingsStore, TrailingSlashOfTheProgramFolderIsDropped) {
    // "/data/" loads as "/data".
    Settings settings("/data/", File());
    SettingsValues values;
    settings.Load(values);
    EXPECT_EQ(values.AppPath, "/data");
}

TEST_F(SettingsStore, UnwritableStoreIsReported) {
    // A file where the store's folder should be: no one, not even root, can write there.
    const QString notAFolder = dir.filePath("not-a-folder");
    QFile blocker(notAFolder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The store's parent path is a regular file, so nothing can be created under it.
    Settings settings("/data", notAFolder + "/settings.ini");
    SettingsValues values;
    EXPECT_FALSE(settings.Load(values));
    EXPECT_EQ(values.Language, "English US") << "the defaults still apply";
}

// A value outside its range gives the default, never a value the tool cannot run with
// (a zero or negative main-loop interval, an unknown unit system, a port beyond 8).
TEST_F(SettingsStore, ValuesOutOfRangeGiveTheirDefaults) {
    // One case: the key, the raw string stored, an accessor for the loaded field, and the value
    // expected after Load.
    struct Case {
        const char* name;
        const char* stored;
        std::function<QVariant(const SettingsValues&)> field;
        QVariant expected;
    };
    const auto refresh = [](const SettingsValues& v) { return QVariant(v.RefreshTimer); };
    const auto port = [](const SettingsValues& v) { return QVariant(v.Port); };
    // RefreshTimer "86400000" and Port "9" are out of range and give defaults, while "50" and "8"
    // are kept. "Imperial" gives "English". "yes" and "Off" are read as booleans. An AppPath of
    // one blank gives the constructor's folder.
    const Case cases[] = {
        {"RefreshTimer", "-5", refresh, kRefreshTimerDefault},
        {"RefreshTimer", "0", refresh, kRefreshTimerDefault},
        {"RefreshTimer", "fast", refresh, kRefreshTimerDefault},
        {"RefreshTimer", "86400000", refresh, kRefreshTimerDefault},
        {"RefreshTimer", "50", refresh, 50},
        {"Units", "Imperial", [](const SettingsValues& v) { return QVariant(v.Units); }, "English"},
        {"Units", "Metric", [](const SettingsValues& v) { return QVariant(v.Units); }, "Metric"},
        {"Balloons", "yes", [](const SettingsValues& v) { return QVariant(v.Balloons); }, true},
        {"Quickstart", "Off", [](const SettingsValues& v) { return QVariant(v.Quickstart); },
         false},
        {"ReportOutput", "PDF", [](const SettingsValues& v) { return QVariant(v.ReportToPdf); },
         true},
        {"ReportOutput", "Fax", [](const SettingsValues& v) { return QVariant(v.ReportToPdf); },
         false},
        {"Port", "9", port, 0},
        {"Port", "COM3", port, 0},
        {"Port", "8", port, 8},
        {"DebugMode", "-1", [](const SettingsValues& v) { return QVariant(v.DebugMode); }, 0u},
        {"AutoUpdate", "soon", [](const SettingsValues& v) { return QVariant(v.AutoUpdate); }, 0},
        {"Language", "", [](const SettingsValues& v) { return QVariant(v.Language); },
         "English US"},
        {"AppPath", " ", [](const SettingsValues& v) { return QVariant(v.AppPath); }, "/data"},
    };
    for (const Case& c : cases) {
        // Each case starts with no file, so values from earlier cases cannot leak in.
        QFile::remove(File());
        Settings settings("/data", File());
        settings.Write(c.name, c.stored);
        SettingsValues values;
        settings.Load(values);
        EXPECT_EQ(c.field(values), c.expected) << c.name << "=" << c.stored;
        // Load corrects only the loaded value; the stored string reads back unchanged.
        EXPECT_EQ(settings.Read(c.name).toString(), c.stored) << "the user's value is kept";
    }
}

// Warnings captured while keepWarning is installed; cleared before each capture.
QStringList warnings;
// A message handler that records warnings and drops every other message type.
void keepWarning(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtWarningMsg)
        warnings << text;
}

// The tool moved: a removed copy's folders give way to the installed data; a folder of the
// user's own that still exists is kept.
TEST_F(SettingsStore, SavedFoldersWithoutTheDataFallBackToTheInstalledData) {
    const QString installed = dir.filePath("usr/share/tolvar");
    const QString ownImages = dir.filePath("my-images");
    // The installed folder gets Images and a ttext.ddb file, left empty here. The removed folder
    // is never created.
    ASSERT_TRUE(QDir().mkpath(installed + "/Images") && QDir().mkpath(ownImages));
    QFile texts(installed + "/ttext.ddb");
    ASSERT_TRUE(texts.open(QIODevice::WriteOnly));
    texts.close();
    const QString removed = dir.filePath("usr/local/share/tolvar");
    {
        // A store under the removed folder writes its defaults pointing there, then points ImgPath
        // to the user's own folder.
        Settings before(removed, File());
        SettingsValues values;
        before.Load(values);
        before.Write("ImgPath", ownImages);
    }

    warnings.clear();
    // The handler is swapped in only around the load and restored after it.
    const QtMessageHandler previous = qInstallMessageHandler(keepWarning);
    SettingsValues values;
    Settings settings(installed, File());
    settings.Load(values);
    qInstallMessageHandler(previous);

    EXPECT_EQ(values.AppPath, installed);
    EXPECT_EQ(values.ImgPath, ownImages);
    EXPECT_EQ(values.ManPath, installed + "/Manuals");
    // The corrected values are stored, so the next load finds nothing to correct.
    EXPECT_EQ(settings.Read("AppPath").toString(), installed) << "the settings are corrected";
    EXPECT_EQ(settings.Read("ManPath").toString(), installed + "/Manuals");
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains(removed));

    warnings.clear();
    qInstallMessageHandler(keepWarning);
    // A temporary store on the already corrected file.
    Settings(installed, File()).Load(values);
    qInstallMessageHandler(previous);
    EXPECT_TRUE(warnings.isEmpty()) << "said once";
}

TEST(KnownLanguage, AnUnknownLanguageFallsBackToEnglish) {
    // Stands in for the check of which languages exist.
    const auto exists = [](const QString& language) {
        return language == "English US" || language == "Deutsch";
    };
    EXPECT_EQ(KnownLanguage("Deutsch", exists), "Deutsch");
    EXPECT_EQ(KnownLanguage("Klingon", exists), "English US");
}

TEST_F(SettingsStore, AnUnparsableFileIsKeptAsideNotOverwritten) {
    // The unclosed "[Grid" section and the line without "=" make the file unparsable;
    // RefreshTimer=50 must not be taken from it.
    const QByteArray broken = "RefreshTimer=50\n[Grid\nthis line is not a setting\n";
    {
        // Closing this scope flushes and closes the file before Settings opens it.
        QFile ini(File());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(broken);
    }
    Settings settings("/data", File());
    // The constructor sets the broken file aside and gives its name through KeptFile.
    ASSERT_FALSE(settings.KeptFile().isEmpty());
    SettingsValues values;
    ASSERT_TRUE(settings.Load(values));
    EXPECT_EQ(values.RefreshTimer, kRefreshTimerDefault) << "a fresh store with the defaults";
    QFile kept(settings.KeptFile());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), broken) << "the user's file is untouched";
    // The folder holds the kept file and the new store, nothing else.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);

    Settings again("/data", File());
    EXPECT_TRUE(again.KeptFile().isEmpty()) << "the new file reads";
}

TEST_F(SettingsStore, ScreenAreaTakesTheStoredValuesThatExist) {
    Settings settings("/data", File());
    // A work area 1920 by 1050, starting 30 below the screen's top.
    const QRect work(0, 30, 1920, 1050);
    // With nothing stored, the result is the work area itself.
    EXPECT_EQ(ComputeScreenArea(settings, work), work);
    settings.Write("sHeight", 600);
    settings.Write("xPix", 100);
    settings.Write("yPix", 50);
    EXPECT_EQ(ComputeScreenArea(settings, work), work) << "ScreenMode is off";
    settings.Write("ScreenMode", true);
    EXPECT_EQ(ComputeScreenArea(settings, work), QRect(0, 50, 1920, 600))
        << "the work area's width, moved back onto the screen";
    settings.Write("sWidth", 1280);
    EXPECT_EQ(ComputeScreenArea(settings, work), QRect(100, 50, 1280, 600));
}

// Stored by hand or by another machine: whatever the values, the windows land on the screen,
// no smaller than the tool is laid out for.
TEST_F(SettingsStore, ScreenAreaFitsTheScreen) {
    const QRect work(0, 30, 1920, 1050);
    struct Case {
        const char* xPix;
        const char* yPix;
        const char* sWidth;
        const char* sHeight;
        QRect expected;
    };
    // A width of -800 becomes the least width, 640. A height of 100000 shrinks to 1050, and y
    // moves from 50 to 30 to fit. x and y of 5000 are pulled back to 1920-1024 = 896 and 1080-768
    // = 312. A size of 0 by 0 becomes 640 by 480, placed at 1280, 600. Text, or a number too large
    // for an int, gives the work area's left edge or top.
    const Case cases[] = {
        {"100", "50", "-800", "600", QRect(100, 50, 640, 600)},
        {"100", "50", "1024", "100000", QRect(100, 30, 1024, 1050)},
        {"big", "50", "1024", "wide", QRect(0, 30, 1024, 1050)},
        {"-5000", "-5000", "1024", "768", QRect(0, 30, 1024, 768)},
        {"5000", "5000", "1024", "768", QRect(896, 312, 1024, 768)},
        {"1700", "900", "0", "0", QRect(1280, 600, 640, 480)},
        {"99999999999", "12.5", "1024", "768", QRect(0, 30, 1024, 768)},
    };
    for (const Case& c : cases) {
        QFile::remove(File());
        Settings settings("/data", File());
        settings.Write("ScreenMode", true);
        settings.Write("xPix", c.xPix);
        settings.Write("yPix", c.yPix);
        settings.Write("sWidth", c.sWidth);
        settings.Write("sHeight", c.sHeight);
        const QRect area = ComputeScreenArea(settings, work);
        EXPECT_EQ(area, c.expected)
            << c.xPix << "," << c.yPix << " " << c.sWidth << "x" << c.sHeight;
        // Whatever the stored values, the area stays inside the work area.
        EXPECT_TRUE(work.contains(area));
    }
    EXPECT_EQ(FitScreenArea(QRect(0, 0, 1024, 768), QRect(0, 0, 800, 600)), QRect(0, 0, 800, 600))
        << "a screen smaller than the tool's least area is filled, not overflowed";
}

TEST(DebugBits, Meanings) {
    // 0xFF has bit 7 set and 0x7F does not; the comm server flag follows that bit.
    EXPECT_TRUE(DebugCommServer(0xFF));
    EXPECT_FALSE(DebugCommServer(0x7F));
    // Bits 16, 18 and 20 each select one other flag, and zero selects none.
    EXPECT_TRUE(DebugPlainVehicleDb(1u << 16));
    EXPECT_TRUE(DebugPlainTextDb(1u << 18));
    EXPECT_TRUE(DebugExtraDisplays(1u << 20));
    EXPECT_FALSE(DebugAny(0));
}

} // namespace
} // namespace tolvar
