// SPDX-License-Identifier: GPL-3.0-or-later
// The Visteon generator through the older server's stand-in: the tool's main window and
// trouble-code screen, a real eculinkserver process on the session bus. Its codes, its
// freeze frame, clearing both, and a pulled cable.
#include "main_window/main_window.h"
#include "trouble_codes/trouble_codes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <memory>

#include "support/modal_answer.h"
#include "support/wait_for.h"

#include <csignal>
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

namespace tolvar {
namespace {

using testing::WaitFor;

constexpr int kVisteonVehicle = 7;

class VisteonEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        // Settings stay in the test's own folder.
        qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
        // The stand-in opens no port, but the tool starts a link only on a port it has.
        ::openpty(&master, &slave, ptyName, nullptr, nullptr);
        StartOptions options;
        options.programFolder = TOLVAR_DATA_DIR;
        options.programDir = TOLVAR_BIN_DIR;
        options.helperDir = TOLVAR_BIN_DIR;
        // The slave side's name from openpty is the only port the tool is given.
        options.ports = {QString::fromLatin1(ptyName)};
        options.vehicle = kVisteonVehicle;
        main = std::make_unique<MainWindow>(options);
        main->SetScreenFactory(BarButton::DTC,
                               [](SystemContext& m) { return new TroubleCodesScreen(m); });
        ASSERT_TRUE(main->Startup());
        // The expected cells below are in metric units, such as °C for the coolant.
        main->SetUnits("Metric");
        // Status 7 within 10 s, shown as "Connected.".
        ASSERT_TRUE(WaitFor([&] { return main->CommStatus() == 7; }, 10000));
        EXPECT_EQ(main->CommStatusLabel()->text(), "Connected.") << "the controller is known";
    }
    void TearDown() override {
        if (main)
            main->close();
        main.reset();
        // The stand-in ends itself once its client is gone; the next test's tool gives its
        // own the same bus name.
        EXPECT_TRUE(WaitFor([] { return ServerPid() == 0; }, 10000));
        ::close(master);
        ::close(slave);
    }
    TroubleCodesScreen* OpenCodes() {
        main->Button(BarButton::DTC)->click();
        // Gives nullptr when the current screen is not a TroubleCodesScreen.
        return dynamic_cast<TroubleCodesScreen*>(main->CurrentScreenWindow());
    }
    // The stand-in the tool started, by the bus name it gave it.
    static pid_t ServerPid() {
        QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
        // Bus names carry this process's pid, so a server started by another process is not picked
        // up; the pid of the first match is returned, and 0 when none is registered.
        const QString mine =
            QString("org.tolvar.EcuLinkServer_T.t%1_").arg(QApplication::applicationPid());
        for (const QString& name : bus->registeredServiceNames().value())
            if (name.startsWith(mine))
                return static_cast<pid_t>(bus->servicePid(name).value());
        return 0;
    }

    QTemporaryDir home;
    // Both stay -1 until openpty fills them, and TearDown closes both.
    int master = -1, slave = -1;
    // openpty writes the slave's name here.
    char ptyName[256] = {};
    std::unique_ptr<MainWindow> main;
};

TEST_F(VisteonEndToEnd, CodesAndTheirFreezeFrameComeAndGoTogether) {
    TroubleCodesScreen* screen = OpenCodes();
    ASSERT_NE(screen, nullptr);
    // Three rows, with the codes at rows 1 and 2.
    ASSERT_TRUE(WaitFor([&] { return screen->RowCount() == 3; }, 5000));
    EXPECT_EQ(screen->CellText(1, 0), "P0217");
    EXPECT_EQ(screen->CellText(1, 2), "Engine over temperature");
    EXPECT_EQ(screen->CellText(1, 3), "Current Codes");
    EXPECT_EQ(screen->CellText(1, 4), "1204.3 h");
    EXPECT_EQ(screen->CellText(1, 5), "1");
    EXPECT_EQ(screen->CellText(2, 0), "P0562");
    EXPECT_EQ(screen->CellText(2, 3), "Historic Codes");
    EXPECT_EQ(screen->CellText(2, 5), "3");
    // The mark may come after the rows do, hence the wait.
    EXPECT_TRUE(WaitFor([&] { return screen->RowMarked(1); }, 5000))
        << "the freeze frame's code is marked";
    EXPECT_FALSE(screen->RowMarked(2));

    // Found by its object name.
    auto* freezeFrame = screen->findChild<QPushButton*>("BtnFF");
    ASSERT_FALSE(freezeFrame->isHidden()) << "a Visteon controller keeps a freeze frame";
    freezeFrame->click();
    // The freeze frame view has three columns, name, value and unit, as the cells checked below
    // show.
    ASSERT_EQ(screen->ColumnCount(), 3);
    ASSERT_TRUE(WaitFor(
        [&] { return screen->FreezeFrameCode() == "P0217 - Engine over temperature"; }, 5000));
    const RequestItem& coolant = *main->Model().FindItemByTag("FFCoolantTemp");
    const RequestItem& speed = *main->Model().FindItemByTag("FFEngineSpeed");
    // Values arrive by polling, so each cell is awaited until it leaves "---".
    ASSERT_TRUE(WaitFor([&] { return screen->CellText(speed.ID, 1) != "---"; }, 5000));
    ASSERT_TRUE(WaitFor([&] { return screen->CellText(coolant.ID, 1) != "---"; }, 5000));
    EXPECT_EQ(screen->CellText(coolant.ID, 0), "Coolant Temperature");
    EXPECT_EQ(screen->CellText(coolant.ID, 1), "118") << "the stored value, not the live one";
    EXPECT_EQ(screen->CellText(coolant.ID, 2), "°C");
    EXPECT_EQ(screen->CellText(speed.ID, 1), "3588");

    screen->findChild<QPushButton*>("BtnTC")->click();
    // Back to the code view with its eight columns, and the codes read again.
    ASSERT_EQ(screen->ColumnCount(), 8);
    ASSERT_TRUE(WaitFor([&] { return screen->RowCount() == 3; }, 5000));

    QString asked;
    // Set before ClearCodes, whose confirmation is modal: cmdYes is pressed in it, and its
    // question is kept in asked.
    testing::PressInNextModal("cmdYes", &asked);
    screen->ClearCodes();
    EXPECT_EQ(asked, "Clear all trouble codes?");
    ASSERT_TRUE(
        WaitFor([&] { return screen->CellText(1, 2) == "No trouble codes were found."; }, 5000));
    // Two rows remain after clearing, row 1 holding the message, and clearing stays offered.
    EXPECT_EQ(screen->RowCount(), 2);
    EXPECT_TRUE(screen->ClearButton()->isEnabled());

    freezeFrame->click();
    // Several polling rounds, and nothing comes: the freeze frame went with its code.
    EXPECT_FALSE(WaitFor(
        [&] {
            // Either a code or a stored coolant value within 2.5 s would mean the freeze frame
            // outlived its code.
            return !screen->FreezeFrameCode().isEmpty() || screen->CellText(coolant.ID, 1) != "---";
        },
        2500));
}

TEST_F(VisteonEndToEnd, APulledCableIsReportedAndTheLinkComesBackWhenPlugged) {
    TroubleCodesScreen* screen = OpenCodes();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(WaitFor([&] { return screen->RowCount() == 3; }, 5000));
    const pid_t server = ServerPid();
    ASSERT_GT(server, 0);
    ::kill(server, SIGUSR2);
    // The first SIGUSR2 takes the cable away, giving status 8, shown as "Communications lost.".
    ASSERT_TRUE(WaitFor([&] { return main->CommStatus() == 8; }, 5000));
    EXPECT_EQ(main->CommStatusLabel()->text(), "Communications lost.");
    EXPECT_FALSE(screen->ClearButton()->isEnabled()) << "nothing to clear without a link";
    // Then comes status 3, once the tool starts the link again with no cable.
    ASSERT_TRUE(WaitFor([&] { return main->CommStatus() == 3; }, 5000))
        << "the next link start finds no cable";
    ::kill(server, SIGUSR2);
    // The second SIGUSR2 plugs the cable back in, and the link returns to status 7.
    ASSERT_TRUE(WaitFor([&] { return main->CommStatus() == 7; }, 5000));
    EXPECT_TRUE(screen->ClearButton()->isEnabled());
    EXPECT_TRUE(WaitFor([&] { return screen->RowCount() == 3; }, 5000)) << "the codes read again";
}

} // namespace
} // namespace tolvar
