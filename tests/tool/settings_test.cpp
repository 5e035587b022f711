/*
 * Tests the settings store against a real ini file in a temporary folder. Loading fills
 * SettingsValues with defaults and writes the defaulted keys once, later Write calls change single
 * keys, and a store that cannot be written makes Load return false while the defaults still apply.
 * Also checks ComputeScreenArea's use of stored screen keys and the debug-bit helpers.
 */
#include "settings.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tolvar {
namespace {

class SettingsStore : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // A fixed file name inside the temporary folder, which QTemporaryDir removes with the folder
    // after each test.
    QString file() const { return dir.filePath("Tolvar Diagnostic System.ini"); }
};

TEST_F(SettingsStore, DefaultsAreWrittenOnceOnAFreshStart) {
    SettingsValues values;
    {
        // The store lives in its own scope, ended before the file is read back.
        Settings settings("/opt/tolvar/share/tolvar", file());
        ASSERT_TRUE(settings.Load(values));
    }
    EXPECT_EQ(values.Language, "English US");
    EXPECT_EQ(values.Units, "English");
    EXPECT_EQ(values.RefreshTimer, 200);
    EXPECT_EQ(values.ImgPath, "/opt/tolvar/share/tolvar/Images");
    EXPECT_TRUE(values.Balloons);
    EXPECT_EQ(values.Port, 0);
    EXPECT_EQ(values.DebugMode, 0u);

    QFile ini(file());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray first = ini.readAll();
    ini.close();
    EXPECT_TRUE(first.contains("RefreshTimer=200"));
    EXPECT_FALSE(first.contains("Port=")) << "values without a default are not written";

    {
        // A second store with another program folder still reads AppPath from the file, so the
        // first start's value stands.
        Settings settings("/elsewhere", file());
        settings.Write("Units", "Metric");
        SettingsValues again;
        ASSERT_TRUE(settings.Load(again));
        EXPECT_EQ(again.Units, "Metric");
        EXPECT_EQ(again.AppPath, "/opt/tolvar/share/tolvar") << "kept, not written again";
    }
}

TEST_F(SettingsStore, TrailingSlashOfTheProgramFolderIsDropped) {
    Settings settings("/data/", file());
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
    Settings settings("/data", notAFolder + "/settings.ini");
    SettingsValues values;
    EXPECT_FALSE(settings.Load(values));
    EXPECT_EQ(values.Language, "English US") << "the defaults still apply";
}

TEST_F(SettingsStore, ScreenAreaTakesTheStoredValuesThatExist) {
    Settings settings("/data", file());
    const QRect work(0, 30, 1920, 1050);
    EXPECT_EQ(ComputeScreenArea(settings, work), work);
    settings.Write("sHeight", 600);
    settings.Write("xPix", 100);
    settings.Write("yPix", 50);
    EXPECT_EQ(ComputeScreenArea(settings, work), work) << "ScreenMode is off";
    settings.Write("ScreenMode", true);
    // With ScreenMode on, xPix, yPix and sHeight replace the work area's 0, 30 and 1050; the width
    // has no stored value and stays 1920.
    EXPECT_EQ(ComputeScreenArea(settings, work), QRect(100, 50, 1920, 600));
}

TEST(DebugBits, Meanings) {
    EXPECT_TRUE(DebugCommServer(0xFF));
    // 0xFF and 0x7F differ only in 0x80, the bit DebugCommServer answers to.
    EXPECT_FALSE(DebugCommServer(0x7F));
    EXPECT_TRUE(DebugPlainVehicleDb(1u << 16));
    EXPECT_TRUE(DebugPlainTextDb(1u << 18));
    EXPECT_TRUE(DebugExtraDisplays(1u << 20));
    EXPECT_FALSE(DebugAny(0));
}

} // namespace
} // namespace tolvar
