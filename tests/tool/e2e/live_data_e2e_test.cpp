// SPDX-License-Identifier: GPL-3.0-or-later
// The whole chain in one run: the tool's main window and Data Display, a real comm server
// process on the session bus, and ecusim on a pseudo-terminal. Live values reach the grid.
#include "data_display/data_display.h"
#include "main_window/main_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

#include "support/wait_for.h"

#include <gtest/gtest.h>

namespace tolvar {
namespace {

using testing::WaitFor;

// ecusim as a Weber-11 on a pseudo-terminal and the tool's main window on it, connected.
class LiveDataEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        // Settings go to the test's own folder; the main window runs in this process, so it reads
        // this variable.
        qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
        const QString link = home.filePath("kline");
        ecusim.start(TOLVAR_BIN_DIR "/ecusim", {"--device", "32", "--strict", "--pty", link});
        ASSERT_TRUE(ecusim.waitForStarted());
        // The link exists only once ecusim has made the pseudo-terminal, and it is the port the
        // tool is given.
        ASSERT_TRUE(WaitFor([&] { return QFileInfo::exists(link); }, 5000));
        StartOptions options;
        options.programFolder = TOLVAR_DATA_DIR;
        options.programDir = TOLVAR_BIN_DIR;
        options.helperDir = TOLVAR_BIN_DIR;
        options.ports = {link};
        options.vehicle = 2;
        main = std::make_unique<MainWindow>(options);
        // OpenDisplay's click on the Data button builds its screen through this factory.
        main->SetScreenFactory(BarButton::Data,
                               [](SystemContext& m) { return new DataDisplay(m); });
        ASSERT_TRUE(main->Startup());
        // Status 7, whose label must read "Connected.", is awaited for up to 20 s.
        ASSERT_TRUE(WaitFor([&] { return main->CommStatus() == 7; }, 20000));
        EXPECT_EQ(main->CommStatusLabel()->text(), "Connected.");
    }
    void TearDown() override {
        if (main)
            main->close();
        main.reset();
        ecusim.terminate();
        ecusim.waitForFinished();
    }
    DataDisplay* OpenDisplay() {
        main->Button(BarButton::Data)->click();
        // Gives nullptr when the current screen is not a DataDisplay, which each test asserts
        // against.
        return dynamic_cast<DataDisplay*>(main->CurrentScreenWindow());
    }

    QTemporaryDir home;
    QProcess ecusim;
    std::unique_ptr<MainWindow> main;
};

TEST_F(LiveDataEndToEnd, WeberElevenValuesReachTheGridThroughTheServer) {
    DataDisplay* display = OpenDisplay();
    ASSERT_NE(display, nullptr);
    const int row = main->Model().FindItemByTag("EngineSpeed")->ID;
    // A cell reads "---" until a value arrives; column 2 holds the value, and the row is the
    // item's ID.
    EXPECT_TRUE(WaitFor([&] { return display->CellText(row, 2) != "---"; }, 10000));
    EXPECT_GT(display->CellText(row, 2).toInt(), 500) << "an engine speed in rpm";
}

TEST_F(LiveDataEndToEnd, AnArmedDataItemTriggerMarksAndStopsTenSecondsLater) {
    const RequestItem* speed = main->Model().FindItemByTag("EngineSpeed");
    ASSERT_NE(speed, nullptr);
    // The trigger is set on the binding before the display opens and uses the engine speed's
    // ReqID, so the display starts with it armed.
    SnapshotTrigger& live = main->Binding().Trigger();
    live.TriggerSetup = {true, 0, static_cast<int16_t>(speed->ReqID), 1, 500};
    live.TriggerArmed = true; // as the trigger setup leaves it
    DataDisplay* display = OpenDisplay();
    ASSERT_NE(display, nullptr);
    ASSERT_TRUE(WaitFor([&] { return display->Session().Mode() != RecordingMode::Live; }, 10000))
        << "the engine passes 500 rpm";
    ASSERT_TRUE(WaitFor([&] { return display->Session().Stopped(); }, 30000));
    const SliderState& slider = display->Session().Slider();
    // One second of slack either way: a mark at 3 s with the recording stopped at 13 s passes.
    EXPECT_NEAR(slider.maximum - slider.mark, 10, 1) << "stopped 10 s after the mark";
    const int row = speed->ID;
    // Replay shows the cells as they were recorded at that time, here the mark itself.
    display->Replay(slider.mark);
    EXPECT_GT(display->CellText(row, 2).toInt(), 500) << "the value that fired";
    display->Replay(slider.mark + 5);
    EXPECT_NE(display->CellText(row, 2), "---") << "the seconds after the mark replay";
}

} // namespace
} // namespace tolvar
