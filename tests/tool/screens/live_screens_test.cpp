// SPDX-License-Identifier: GPL-3.0-or-later
// What the three live screens share, as one table over Data Display, Sensor Data and
// Charts and Meters on the Weber-11 demo vehicle: the lost link, the recording keys, replay
// after a units switch and the export.
#include "display/text_meter.h"
#include "support/live_screens.h"
#include "support/modal_answer.h"

#include <QDir>
#include <QLabel>

#include <functional>

namespace tolvar {
namespace {

using testing::MainWindowTest;
using testing::Pump;

class LiveScreensTest : public MainWindowTest {
protected:
    // HOME points at a temporary folder for the test, so the export lands in its Documents folder;
    // the destructor puts the old value back.
    LiveScreensTest() : oldHome_(qgetenv("HOME")) { qputenv("HOME", home.path().toUtf8()); }
    ~LiveScreensTest() override { qputenv("HOME", oldHome_); }

    void OpenGrid() {
        Start();
        testing::OpenLiveScreens(*main);
    }

public:
    // The tag is assumed to exist; the pointer is dereferenced without a check.
    RequestItem& Coolant() { return *main->Model().FindItemByTag("CoolantTemp"); }
    // A value from the server at an absolute time stamp (ms), delivered at the next tick.
    void Send(int32_t stamp, int32_t raw) {
        // The request id is narrowed to int16_t for the binding, and ProcessEvents delivers the
        // value right away.
        main->Binding().OnNewData(static_cast<int16_t>(Coolant().ReqID), stamp, raw);
        main->Binding().ProcessEvents();
    }

protected:
    QTemporaryDir home;

private:
    QByteArray oldHome_;
};

// How a case reaches its screen and reads what it shows of the coolant temperature.
struct LiveCase {
    const char* name;
    // open starts from the Data Display that OpenGrid leaves current and returns the screen under
    // test. shown reads the coolant value as that screen displays it.
    std::function<ScreenWindow*(LiveScreensTest&, MainWindow&)> open;
    std::function<QString(ScreenWindow&, const RequestItem&)> shown;
    std::function<const LiveSession&(ScreenWindow&)> session;
    std::function<QLabel*(ScreenWindow&)> banner;
};

// A reference dynamic_cast throws std::bad_cast when the screen is of another type, which fails
// the test.
template <class Screen> Screen& as(ScreenWindow& screen) {
    return dynamic_cast<Screen&>(screen);
}

// Data Display reads column 2 of the coolant row. Sensor Data places coolant in meter slot 0 when
// no meter shows it yet (MeterOf below 0). Charts and Meters is reached by entering column 4 of
// the coolant row and shows it as meter 0.
const LiveCase kCases[] = {
    {"Data Display", [](LiveScreensTest&, MainWindow& main) { return main.CurrentScreenWindow(); },
     [](ScreenWindow& s, const RequestItem& item) {
         return as<DataDisplay>(s).CellText(item.ID, 2);
     },
     [](ScreenWindow& s) -> const LiveSession& { return as<DataDisplay>(s).Session(); },
     [](ScreenWindow& s) { return as<DataDisplay>(s).LinkBanner(); }},
    {"Sensor Data",
     [](LiveScreensTest& test, MainWindow& main) {
         main.Button(BarButton::SensorData)->click();
         Pump();
         auto& screen = as<SensorData>(*main.CurrentScreenWindow());
         if (screen.Table().MeterOf(test.Coolant()) < 0)
             screen.ChooseCandidate(0, test.Coolant().ReqID);
         return main.CurrentScreenWindow();
     },
     [](ScreenWindow& s, const RequestItem& item) {
         auto& screen = as<SensorData>(s);
         return screen.Meter(screen.Table().MeterOf(item))->ValueText();
     },
     [](ScreenWindow& s) -> const LiveSession& { return as<SensorData>(s).Session(); },
     [](ScreenWindow& s) { return as<SensorData>(s).LinkBanner(); }},
    {"Charts and Meters",
     [](LiveScreensTest& test, MainWindow& main) {
         as<DataDisplay>(*main.CurrentScreenWindow()).EnterCell(test.Coolant().ID, 4);
         Pump();
         return main.CurrentScreenWindow();
     },
     [](ScreenWindow& s, const RequestItem&) { return as<ChartsMeters>(s).Meter(0)->ValueText(); },
     [](ScreenWindow& s) -> const LiveSession& { return as<ChartsMeters>(s).Session(); },
     [](ScreenWindow& s) { return s.findChild<QLabel*>("lblLinkDown"); }},
};

TEST_F(LiveScreensTest, EveryLiveScreenSharesTheLinkKeysUnitsAndExportRules) {
    // home is shared across the cases, so the CSV count grows by one per case: 1, 2, then 3.
    qsizetype exported = 0;
    for (const LiveCase& c : kCases) {
        SCOPED_TRACE(c.name);
        OpenGrid();
        ScreenWindow* screen = c.open(*this, *main);
        ASSERT_NE(screen, nullptr);
        ASSERT_NE(screen, main->StartWindow());
        const LiveSession& session = c.session(*screen);
        Send(10'000, 120); // 80 degrees C, shown as 176 degrees F
        EXPECT_EQ(c.shown(*screen, Coolant()), "176");

        main->HandleCommStatus(8); // the cable is pulled
        EXPECT_TRUE(c.banner(*screen)->isVisibleTo(screen));
        EXPECT_EQ(c.banner(*screen)->text(), "Communications lost.");
        EXPECT_EQ(c.shown(*screen, Coolant()), "---") << "no stale value";
        // The key is taken, yet the mode stays Live while the link is down.
        EXPECT_TRUE(main->HandleKey(Qt::Key_X, false));
        EXPECT_EQ(session.Mode(), RecordingMode::Live) << "no mark without a link";
        main->HandleCommStatus(7);
        EXPECT_FALSE(c.banner(*screen)->isVisibleTo(screen));
        Send(10'100, 120);
        EXPECT_EQ(c.shown(*screen, Coolant()), "176");

        // X marks, a comma stops, and replay then shows the recorded value, which follows each
        // units switch.
        EXPECT_TRUE(main->HandleKey(Qt::Key_X, false));
        EXPECT_EQ(session.Mode(), RecordingMode::Marked);
        EXPECT_TRUE(main->HandleKey(Qt::Key_Comma, false));
        EXPECT_EQ(session.Mode(), RecordingMode::Stopped);
        dynamic_cast<LiveScreen&>(*screen).Replay(0.1);
        EXPECT_EQ(c.shown(*screen, Coolant()), "176");
        main->ToggleUnits();
        EXPECT_EQ(c.shown(*screen, Coolant()), "80") << "the recording replays in the new units";
        main->ToggleUnits();
        EXPECT_EQ(c.shown(*screen, Coolant()), "176");

        QString said;
        // Answers the message box the export opens and keeps its text, which must name the
        // Documents folder.
        testing::PressInNextModal("none", &said);
        EXPECT_TRUE(main->HandleKey(Qt::Key_E, false));
        Pump();
        EXPECT_EQ(QDir(home.filePath("Documents")).entryList({"*.csv"}).size(), ++exported);
        EXPECT_TRUE(said.contains(home.filePath("Documents"))) << said.toStdString();

        EXPECT_TRUE(main->HandleKey(Qt::Key_Period, false));
        EXPECT_EQ(session.Mode(), RecordingMode::Live);
        EXPECT_EQ(c.shown(*screen, Coolant()), "---") << "live again, nothing read yet";
        // Destroys the main window and clears the fixture's calls, so the next case starts from a
        // fresh Start().
        main.reset();
        calls.clear();
    }
}

} // namespace
} // namespace tolvar
