// SPDX-License-Identifier: GPL-3.0-or-later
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

using testing::Pump;

// The fixture writes its own settings file before start-up. It also closes message boxes as they
// open, so a start-up that reports a problem cannot hold the test up.
class SettingsWindowTest : public testing::MainWindowTest {
protected:
    // The settings file sits in a VKT folder under the fixture's config directory. WriteIni
    // creates that folder first because QFile does not create missing directories.
    QString IniPath() const { return config.filePath("VKT/Tolvar Diagnostic System.ini"); }
    void WriteIni(const QByteArray& text) {
        QDir().mkpath(config.filePath("VKT"));
        QFile ini(IniPath());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(text);
    }
    // Closes every message box that opens, keeping its text.
    void AnswerMessages() {
        // Every 20 ms the timer looks for the active modal widget, keeps the text of its lblMsg
        // label if there is one, and closes it. The main window is its parent, so the timer is
        // deleted with the window.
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
    // The answering timer is set up before Startup, so a message shown during start-up is recorded
    // and closed rather than left open.
    void StartAnswering() {
        main = std::make_unique<MainWindow>(options);
        AnswerMessages();
        ASSERT_TRUE(main->Startup());
        Pump(200);
    }
    ConfigScreen* OpenConfig() {
        main->SetScreenFactory(BarButton::Config,
                               [](SystemContext& m) { return new ConfigScreen(m); });
        // The connected status comes first, as in the other configuration tests, before Config is
        // clicked.
        main->HandleCommStatus(7);
        main->Button(BarButton::Config)->click();
        Pump(700);
        return dynamic_cast<ConfigScreen*>(main->CurrentScreenWindow());
    }
    QStringList messages;
};

TEST_F(SettingsWindowTest, BadValuesStartWithTheirDefaults) {
    // The language is unknown, the refresh time is zero and the unit name is unknown. Each falls
    // back to its default without a message, and start-up still reaches the start screen.
    WriteIni("Language=Klingon\nRefreshTimer=0\nUnits=Imperial\n");
    StartAnswering();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    EXPECT_EQ(main->windowTitle(), "Tolvar Diagnostic System") << "English texts";
    EXPECT_EQ(main->CurrentSettings().RefreshTimer, kRefreshTimerDefault);
    EXPECT_FALSE(main->MetricUnits());
    EXPECT_EQ(main->StartWindow()->VehicleText(), "TS 125 (Weber-11)") << "the start goes on";
}

TEST_F(SettingsWindowTest, AnUnparsableFileIsKeptAndTheUserTold) {
    // The unclosed section header makes the file unparsable. Its bytes must be kept unchanged in a
    // side file that the single message names, and a fresh file with the defaults is written.
    const QByteArray broken = "Port=1\n[Grid\nnot a setting\n";
    WriteIni(broken);
    StartAnswering();
    ASSERT_EQ(messages.size(), 1);
    const QString kept = main->SettingsStore().KeptFile();
    ASSERT_FALSE(kept.isEmpty());
    EXPECT_TRUE(messages.front().contains(QFileInfo(kept).fileName()))
        << messages.front().toStdString();
    QFile aside(kept);
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), broken);
    EXPECT_TRUE(IniText().contains("RefreshTimer=200")) << "a fresh file with the defaults";
}

TEST_F(SettingsWindowTest, ConfigurationShowsThePortInUseAndWhyAPortIsMissing) {
    // Port 2 is the missing device, so start-up uses the free port 1. The file keeps Port=2 even
    // after the configuration screen closes.
    WriteIni("Port=2\n"); // the missing device
    Start();
    EXPECT_EQ(main->Port(), 1) << "start-up took the free port";
    ConfigScreen* screen = OpenConfig();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->PortOption(1)->isChecked()) << "the port in use";
    EXPECT_FALSE(screen->PortOption(2)->isChecked());
    EXPECT_FALSE(screen->PortOption(2)->isEnabled());
    EXPECT_TRUE(screen->PortOption(2)->text().contains("not found"))
        << screen->PortOption(2)->text().toStdString();
    EXPECT_FALSE(screen->PortOption(1)->text().contains("not found"));
    main->HandleKey(Qt::Key_Escape, false);
    EXPECT_TRUE(IniText().contains("Port=2")) << "the saved port waits for its device";
}

// F10 changes the units in use without saving them. The screen shows the units in use and follows
// a toggle made while it is open, and only a choice made on the screen is written to the file.
TEST_F(SettingsWindowTest, ConfigurationShowsTheUnitsInUse) {
    Start();
    main->ToggleUnits(); // F10: metric now, still "English" in the file
    ConfigScreen* screen = OpenConfig();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->MetricOption()->isChecked());
    // Tab enters the choice at the chosen option.
    EXPECT_TRUE(screen->MetricOption()->focusPolicy() & Qt::TabFocus);
    EXPECT_FALSE(screen->UsOption()->focusPolicy() & Qt::TabFocus);
    // Toggling again switches both the checked option and the one that takes Tab focus.
    main->ToggleUnits();
    EXPECT_TRUE(screen->UsOption()->isChecked()) << "F10 while the screen is open";
    EXPECT_TRUE(screen->UsOption()->focusPolicy() & Qt::TabFocus);
    EXPECT_FALSE(screen->MetricOption()->focusPolicy() & Qt::TabFocus);
    screen->MetricOption()->setChecked(true);
    main->HandleKey(Qt::Key_Escape, false);
    EXPECT_TRUE(main->MetricUnits());
    EXPECT_TRUE(IniText().contains("Units=Metric")) << "a choice made here is saved";
}

} // namespace
} // namespace tolvar
