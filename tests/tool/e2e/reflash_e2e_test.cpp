// SPDX-License-Identifier: GPL-3.0-or-later
// A whole reflash through the real chain: the tool's main window and reflash screen, a real
// comm server process on the session bus, and a strict ecusim Kokusan on a pseudo-terminal.
// Afterwards the controller's flash is the chosen update's image.
#include "main_window/main_window.h"
#include "reflash/reflash_screen.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <memory>

#include "support/wait_for.h"

#include <gtest/gtest.h>

namespace tolvar {
namespace {

using testing::WaitFor;

constexpr int kKokusanVehicle = 6;

class ReflashEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
        qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
        const QString link = home.filePath("kline");
        ecusim.start(TOLVAR_BIN_DIR "/ecusim",
                     {"--device", "64", "--strict", "--pty", link, "--flash-out", flashOut});
        ASSERT_TRUE(ecusim.waitForStarted());
        ASSERT_TRUE(WaitFor([&] { return QFileInfo::exists(link); }, 5000));
        StartOptions options;
        options.programFolder = TOLVAR_DATA_DIR;
        options.programDir = TOLVAR_BIN_DIR;
        options.helperDir = TOLVAR_BIN_DIR;
        options.ports = {link};
        options.vehicle = kKokusanVehicle;
        main = std::make_unique<MainWindow>(options);
        main->SetSpecialTestFactory("Reflash",
                                    [](SystemContext& m) { return new ReflashScreen(m); });
        ASSERT_TRUE(main->Startup());
        ASSERT_TRUE(WaitFor([&] { return main->CommStatus() == 7; }, 20000));
    }
    void TearDown() override {
        if (main)
            main->close();
        main.reset();
        ecusim.terminate();
        ecusim.waitForFinished();
    }
    // Presses Continue once the workflow offers it.
    bool Continue(ReflashScreen& screen, int timeoutMs) {
        if (!WaitFor([&] { return screen.ContinueButton()->isEnabled(); }, timeoutMs))
            return false;
        screen.ContinueButton()->click();
        return true;
    }

    // From the chosen update's check to the end of the writing or the verification.
    bool RunToWriting(ReflashScreen& screen) {
        return Continue(screen, 5000) && // the image checks out: the programming plug
               screen.Workflow()->View().Step == ReflashStep::ProgramEnable &&
               Continue(screen, 5000) &&  // identification
               Continue(screen, 10000) && // the part number fits: prepare
               screen.Workflow()->View().Step == ReflashStep::Prepare;
    }
    bool Finished(ReflashScreen& screen) {
        return WaitFor(
            [&] {
                return screen.Workflow()->View().Step == ReflashStep::Report &&
                       screen.ContinueButton()->isEnabled();
            },
            180000);
    }
    QByteArray Flash() {
        main->close();
        main.reset();
        ecusim.terminate();
        ecusim.waitForFinished();
        QFile flash(flashOut);
        return flash.open(QIODevice::ReadOnly) ? flash.readAll() : QByteArray();
    }

    QTemporaryDir home;
    QString flashOut = home.filePath("flash.bin");
    QProcess ecusim;
    std::unique_ptr<MainWindow> main;
};

TEST_F(ReflashEndToEnd, AKokusanIsReprogrammedWithTheChosenImage) {
    auto* screen = new ReflashScreen(*main);
    main->ShowScreen(screen);
    EXPECT_EQ(main->CommStatusLabel()->text(), "Reflash mode");
    ASSERT_TRUE(WaitFor([&] { return screen->UpdateList()->count() > 0; }, 5000));
    screen->UpdateList()->setCurrentRow(0);
    ASSERT_TRUE(Continue(*screen, 5000)); // the image checks out: the programming plug
    ASSERT_EQ(screen->Workflow()->View().Step, ReflashStep::ProgramEnable);
    ASSERT_TRUE(Continue(*screen, 5000)); // identification
    ASSERT_TRUE(Continue(*screen, 10000)) << screen->Instruction()->text().toStdString();
    ASSERT_EQ(screen->Workflow()->View().Step, ReflashStep::Prepare);
    ASSERT_TRUE(WaitFor(
        [&] {
            return screen->Workflow()->View().Step == ReflashStep::Report &&
                   screen->ContinueButton()->isEnabled();
        },
        180000))
        << screen->Instruction()->text().toStdString();
    EXPECT_EQ(screen->Workflow()->View().Instruction, main->Texts().Translate("KRefSuccess"));
    const std::string image = screen->Workflow()->Image();
    screen->ContinueButton()->click();
    ASSERT_TRUE(WaitFor([&] { return main->CurrentScreenWindow() == main->StartWindow(); }, 5000));
    EXPECT_TRUE(WaitFor([&] { return main->CommStatus() == 7; }, 20000));
    EXPECT_EQ(main->CommStatusLabel()->text(), "Connected.");

    main->close();
    main.reset();
    ecusim.terminate();
    ASSERT_TRUE(ecusim.waitForFinished());
    QFile flash(flashOut);
    ASSERT_TRUE(flash.open(QIODevice::ReadOnly));
    const QByteArray written = flash.readAll();
    EXPECT_EQ(written.size(), static_cast<qsizetype>(image.size()));
    EXPECT_TRUE(written == QByteArray(image.data(), static_cast<qsizetype>(image.size())));
}

// Cancel at block 5 of 16 leaves the Kokusan erased: "Unprogrammed ECU", and an identification
// its boot code refuses. The vehicle chosen again, the update it was being given is chosen
// for the technician, fits the erased controller and is written whole.
TEST_F(ReflashEndToEnd, AKokusanCancelledMidWriteIsReprogrammedOnTheNextRun) {
    auto* screen = new ReflashScreen(*main);
    main->ShowScreen(screen);
    ASSERT_TRUE(WaitFor([&] { return screen->UpdateList()->count() > 0; }, 5000));
    screen->UpdateList()->setCurrentRow(0);
    ASSERT_TRUE(RunToWriting(*screen)) << screen->Instruction()->text().toStdString();
    ASSERT_TRUE(WaitFor(
        [&] {
            const ReflashView& v = screen->Workflow()->View();
            return v.Step == ReflashStep::Write && v.ProgressValue >= 5;
        },
        120000));
    screen->CancelButton()->click();
    EXPECT_EQ(screen->Workflow()->View().Step, ReflashStep::Inert);
    screen->CancelButton()->click();
    ASSERT_TRUE(WaitFor([&] { return main->CurrentScreenWindow() == main->StartWindow(); }, 5000));
    ASSERT_TRUE(WaitFor([&] { return main->CommStatus() == 10; }, 20000)); // Unprogrammed ECU

    main->Binding().SelectVehicle(kKokusanVehicle);
    WaitFor([&] { return main->CommStatus() != 10; }, 10000); // the link starts again
    ASSERT_TRUE(WaitFor([&] { return main->CommStatus() == 10; }, 20000));
    screen = new ReflashScreen(*main);
    main->ShowScreen(screen);
    ASSERT_TRUE(WaitFor([&] { return screen->UpdateList()->count() > 0; }, 5000));
    EXPECT_EQ(screen->UpdateList()->currentRow(), 0);
    ASSERT_TRUE(RunToWriting(*screen)) << screen->Instruction()->text().toStdString();
    ASSERT_TRUE(Finished(*screen)) << screen->Instruction()->text().toStdString();
    EXPECT_EQ(screen->Workflow()->View().Instruction, main->Texts().Translate("KRefSuccess"));
    const std::string image = screen->Workflow()->Image();
    const QByteArray written = Flash();
    EXPECT_TRUE(written == QByteArray(image.data(), static_cast<qsizetype>(image.size())));
}

} // namespace
} // namespace tolvar
