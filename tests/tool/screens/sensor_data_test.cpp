// Sensor Data on the Weber-11 demo vehicle, values fed through the binding as the comm
// server would send them.
#include "display/text_meter.h"
#include "recording/recording_bar.h"
#include "sensor_data/sensor_data.h"
#include "support/main_window_fixture.h"

#include <QLabel>
#include <QToolButton>

namespace tolvar {
namespace {

using testing::MainWindowTest;
using testing::pump;

class SensorDataTest : public MainWindowTest {
protected:
    void open() {
        start();
        main->SetScreenFactory(BarButton::SensorData,
                               [](SystemContext& m) { return new SensorData(m); });
        main->HandleCommStatus(7);
        main->button(BarButton::SensorData)->click();
        pump();
        screen = dynamic_cast<SensorData*>(main->currentScreenWindow());
        ASSERT_NE(screen, nullptr);
    }
    void send(int meter, int32_t stamp, int32_t raw) {
        main->binding().OnNewData(static_cast<int16_t>(screen->table().ItemOn(meter)), stamp, raw);
        main->binding().ProcessEvents();
    }
    SensorData* screen = nullptr;
};

TEST_F(SensorDataTest, FourMetersLiveMarkStopAndReplay) {
    open();
    EXPECT_TRUE(main->button(BarButton::SensorData)->isChecked());
    for (int k = 0; k < 4; ++k) {
        ASSERT_GE(screen->table().ItemOn(k), 1) << k;
        EXPECT_FALSE(screen->meter(k)->CaptionText().isEmpty());
        EXPECT_EQ(screen->meter(k)->ValueText(), "---");
    }
    EXPECT_EQ(screen->meter(0)->CaptionText(), "Engine Speed");
    send(0, 10'000, 1450);
    EXPECT_EQ(screen->meter(0)->ValueText(), "1450");
    send(0, 11'000, 1500);
    send(1, 11'500, 100);
    EXPECT_TRUE(main->HandleKey(Qt::Key_X, false)) << "X marks";
    EXPECT_TRUE(screen->recordingBar()->stopButton()->isEnabled());
    EXPECT_TRUE(main->HandleKey(Qt::Key_Comma, false)) << "comma stops";
    EXPECT_TRUE(screen->session().Stopped());
    screen->Replay(0.5);
    EXPECT_EQ(screen->meter(0)->ValueText(), "1450");
    EXPECT_EQ(screen->meter(1)->ValueText(), "---") << "nothing recorded at or before";
    screen->Replay(1.5);
    EXPECT_EQ(screen->meter(0)->ValueText(), "1500");
    EXPECT_NE(screen->meter(1)->ValueText(), "---");
    EXPECT_TRUE(main->HandleKey(Qt::Key_Period, false)) << "full stop resumes";
    EXPECT_EQ(screen->session().Mode(), RecordingMode::Live);
    EXPECT_TRUE(main->model().item(screen->table().ItemOn(0)).Requested);
}

TEST_F(SensorDataTest, AChosenItemKeepsItsMeterAndALostLinkBlanks) {
    open();
    ASSERT_FALSE(screen->table().Candidates(false).empty());
    const int chosen = screen->table().Candidates(false).back();
    screen->ChooseCandidate(2, chosen);
    EXPECT_EQ(screen->meter(2)->CaptionText().toStdString(), main->model().item(chosen).TransText);
    main->ShowScreen(main->startScreen());
    main->button(BarButton::SensorData)->click();
    pump();
    screen = dynamic_cast<SensorData*>(main->currentScreenWindow());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->table().ItemOn(2), chosen) << "found on its meter again";

    send(2, 10'000, 5);
    main->HandleCommStatus(8);
    EXPECT_TRUE(screen->linkBanner()->isVisibleTo(screen));
    EXPECT_EQ(screen->meter(2)->ValueText(), "---");
    main->HandleCommStatus(7);
    EXPECT_FALSE(screen->linkBanner()->isVisibleTo(screen));
}

} // namespace
} // namespace tolvar
