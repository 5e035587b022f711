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

#include "support/wait_for.h"

#include <gtest/gtest.h>

namespace tolvar {
namespace {

using testing::waitFor;

TEST(LiveDataEndToEnd, WeberElevenValuesReachTheGridThroughTheServer) {
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
    const QString link = home.filePath("kline");
    QProcess ecusim;
    ecusim.start(TOLVAR_BIN_DIR "/ecusim", {"--device", "32", "--pty", link});
    ASSERT_TRUE(ecusim.waitForStarted());
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(link); }, 5000));
    {
        StartOptions options;
        options.programFolder = TOLVAR_DATA_DIR;
        options.programDir = TOLVAR_BIN_DIR;
        options.ports = {link};
        options.vehicle = 2;
        MainWindow main(options);
        main.SetScreenFactory(BarButton::Data, [](SystemContext& m) { return new DataDisplay(m); });
        ASSERT_TRUE(main.Startup());
        ASSERT_TRUE(waitFor([&] { return main.commStatus() == 7; }, 20000));
        EXPECT_EQ(main.statusLabel()->text(), "Connected.");
        main.button(BarButton::Data)->click();
        auto* display = dynamic_cast<DataDisplay*>(main.currentScreenWindow());
        ASSERT_NE(display, nullptr);
        const int row = main.model().FindItemByTag("EngineSpeed")->ID;
        EXPECT_TRUE(waitFor([&] { return display->CellText(row, 2) != "---"; }, 10000));
        EXPECT_GT(display->CellText(row, 2).toInt(), 500) << "an engine speed in rpm";
        main.close();
    }
    ecusim.terminate();
    ecusim.waitForFinished();
}

} // namespace
} // namespace tolvar
