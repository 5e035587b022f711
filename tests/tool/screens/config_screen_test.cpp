// The settings as the main window uses and shows them: start-up with bad settings, and the
// configuration screen showing what is in use.
#include "config/config_screen.h"
#include "support/main_window_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QRadioButton>
#include <QSettings>
#include <QTimer>

#include <gtest/gtest.h>

namespace tolvar {
namespace {

using testing::pump;

class SettingsWindowTest : public testing::MainWindowTest {
protected:
    QString iniPath() const { return config.filePath("VKT/Tolvar Diagnostic System.ini"); }
    void writeIni(const QByteArray& text) {
        QDir().mkpath(config.filePath("VKT"));
        QFile ini(iniPath());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(text);
    }
    // Closes every message box that opens, keeping its text.
    void answerMessages() {
        auto* timer = new QTimer(main.get());
        QObject::connect(timer, &QTimer::timeout, [this] {
            if (QWidget* box = QApplication::activeModalWidget()) {
                if (auto* label = box->findChild<QLabel*>("lblMsg"))
                    messages << label->text();
                box->close();
            }
        });
        timer->start(20);
    }
    void startAnswering() {
        main = std::make_unique<MainWindow>(options);
        answerMessages();
        ASSERT_TRUE(main->Startup());
        pump(200);
    }
    ConfigScreen* openConfig() {
        main->SetScreenFactory(BarButton::Config,
                               [](SystemContext& m) { return new ConfigScreen(m); });
        main->HandleCommStatus(7);
        main->button(BarButton::Config)->click();
        pump(700);
        return dynamic_cast<ConfigScreen*>(main->currentScreenWindow());
    }
    QStringList messages;
};

TEST_F(SettingsWindowTest, BadValuesStartWithTheirDefaults) {
    writeIni("Language=Klingon\nRefreshTimer=0\nUnits=Imperial\n");
    startAnswering();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    EXPECT_EQ(main->windowTitle(), "Tolvar Diagnostic System") << "English texts";
    EXPECT_EQ(main->settings().RefreshTimer, kRefreshTimerDefault);
    EXPECT_FALSE(main->MetricUnits());
    EXPECT_EQ(main->startScreen()->VehicleText(), "TS 125 (Weber-11)") << "the start goes on";
}

TEST_F(SettingsWindowTest, AnUnparsableFileIsKeptAndTheUserTold) {
    const QByteArray broken = "Port=1\n[Grid\nnot a setting\n";
    writeIni(broken);
    startAnswering();
    ASSERT_EQ(messages.size(), 1);
    const QString kept = main->settingsStore().keptFile();
    ASSERT_FALSE(kept.isEmpty());
    EXPECT_TRUE(messages.front().contains(QFileInfo(kept).fileName()))
        << messages.front().toStdString();
    QFile aside(kept);
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), broken);
    EXPECT_TRUE(iniText().contains("RefreshTimer=200")) << "a fresh file with the defaults";
}

TEST_F(SettingsWindowTest, ConfigurationShowsThePortInUseAndWhyAPortIsMissing) {
    writeIni("Port=2\n"); // the missing device
    start();
    EXPECT_EQ(main->port(), 1) << "start-up took the free port";
    ConfigScreen* screen = openConfig();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->portOption(1)->isChecked()) << "the port in use";
    EXPECT_FALSE(screen->portOption(2)->isChecked());
    EXPECT_FALSE(screen->portOption(2)->isEnabled());
    EXPECT_TRUE(screen->portOption(2)->text().contains("not found"))
        << screen->portOption(2)->text().toStdString();
    EXPECT_FALSE(screen->portOption(1)->text().contains("not found"));
    main->HandleKey(Qt::Key_Escape, false);
    EXPECT_TRUE(iniText().contains("Port=2")) << "the saved port waits for its device";
}

TEST_F(SettingsWindowTest, ConfigurationShowsTheUnitsInUse) {
    start();
    main->ToggleUnits(); // F10: metric now, still "English" in the file
    ConfigScreen* screen = openConfig();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->metricOption()->isChecked());
    main->ToggleUnits();
    EXPECT_TRUE(screen->usOption()->isChecked()) << "F10 while the screen is open";
    screen->metricOption()->setChecked(true);
    main->HandleKey(Qt::Key_Escape, false);
    EXPECT_TRUE(main->MetricUnits());
    EXPECT_TRUE(iniText().contains("Units=Metric")) << "a choice made here is saved";
}

} // namespace
} // namespace tolvar
