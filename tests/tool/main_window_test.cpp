// The main window against the demo data with a scripted comm server: start-up, the comm
// status table and the configuration screen.
#include "config_screen.h"
#include "main_window_fixture.h"
#include "pending_screen.h"
#include "verify_system.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

namespace tolvar {
namespace {

using testing::MainWindowTest;
using testing::pump;
using testing::ServerCall;

// Start-up writes its defaults into the settings file and keeps vehicle 2. It marks the
// pseudo-terminal on port 1 as free and the missing device on port 2 as busy. It then settles on
// port 1.
TEST_F(MainWindowTest, StartsWithDefaultsAFreePortAndTheChosenVehicle) {
    start();
    const QString ini = iniText();
    EXPECT_TRUE(ini.contains("RefreshTimer=200"));
    EXPECT_TRUE(ini.contains("Balloons=On"));
    EXPECT_TRUE(ini.contains("Vehicle=2"));
    EXPECT_EQ(main->freePorts()[1], true) << "the pseudo-terminal is free";
    EXPECT_EQ(main->freePorts()[2], false) << "a missing device is busy";
    EXPECT_EQ(main->port(), 1);
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(server->device, 32);
    // The last call to the scripted server is InitComm on port 1, so start-up ends by opening
    // communication on the port it chose.
    EXPECT_EQ(calls.back(), (ServerCall{"InitComm", 1}));
    EXPECT_EQ(main->windowTitle(), "Tolvar Diagnostic System");
    EXPECT_EQ(main->startScreen()->VehicleText(), "TS 125 (Weber-11)");
}

// Each case gives a comm status and the status label text and bar-button states expected after it;
// only status 7 enables the data buttons, while Exit and Help stay enabled for every status.
TEST_F(MainWindowTest, CommStatusTable) {
    start();
    struct Case {
        int32_t status;
        QString text;
        bool data, tests, vehicleMenu, config;
    };
    // The cases run in order on one window, so each status is applied on top of the one before;
    // status 42 matches no listed text and gets the generic one.
    const Case cases[] = {
        {0, "Starting up...", false, false, false, true},
        {3, "No cable or no power", false, true, true, true},
        {4, "Not connected", false, true, true, true},
        {6, "Initializing...", false, true, true, true},
        {8, "Communications lost.", false, true, false, true}, // special tests unchanged
        {9, "Run switch off", false, true, true, true},
        {10, "Unprogrammed ECU", false, true, true, true},
        {42, "Unknown state.", false, true, false, true},
        {7, "Connected.", true, true, true, true},
    };
    for (const Case& c : cases) {
        main->HandleCommStatus(c.status);
        // The trace tags any failure below with the status of the case, so a failing row can be
        // told from the others.
        SCOPED_TRACE(c.status);
        EXPECT_EQ(main->statusLabel()->text(), c.text);
        for (BarButton b : {BarButton::DTC, BarButton::Data, BarButton::SensorData,
                            BarButton::Snapshot, BarButton::CustomerInfo, BarButton::Units})
            EXPECT_EQ(enabled(b), c.data);
        EXPECT_EQ(enabled(BarButton::TPSInit), c.tests);
        EXPECT_EQ(enabled(BarButton::ECUToggle), c.vehicleMenu);
        EXPECT_EQ(enabled(BarButton::Config), c.config);
        EXPECT_TRUE(enabled(BarButton::Exit));
        EXPECT_TRUE(enabled(BarButton::Help));
    }
    // Another controller's identification: "Unknown ECU" and back to the start screen.
    server->hardware = "ME744-7A";
    // With the server now reporting ME744-7A while vehicle 2 is chosen, status 7 no longer counts
    // as connected; the verify test below lists ME744-7A as vehicle 1's controller, not vehicle
    // 2's.
    main->HandleCommStatus(7);
    EXPECT_EQ(main->statusLabel()->text(), "Unknown ECU");
    EXPECT_FALSE(enabled(BarButton::Data));
    EXPECT_TRUE(enabled(BarButton::ECUToggle));
    EXPECT_EQ(main->currentScreenWindow(), main->startScreen());
}

// HandleKey returns true for every key tried here, even when the button behind the key is disabled
// or when Escape has nothing to close.
TEST_F(MainWindowTest, KeysPressEnabledButtonsOnly) {
    start();
    // The Data button gets a placeholder screen so that F2 has something to open; its form name
    // comes back in lowercase.
    main->SetScreenFactory(BarButton::Data, [](MainWindow&) {
        return new PendingScreen("frmDataDisplay", "Data Display");
    });
    // Status 4 leaves the data buttons disabled, so F2 must leave the start screen in place.
    main->HandleCommStatus(4);
    EXPECT_TRUE(main->HandleKey(Qt::Key_F2, false));
    EXPECT_EQ(main->currentScreenWindow(), main->startScreen()) << "F2 while disabled";
    main->HandleCommStatus(7);
    EXPECT_TRUE(main->HandleKey(Qt::Key_F2, false));
    ASSERT_NE(main->currentScreenWindow(), main->startScreen());
    EXPECT_EQ(main->currentScreenWindow()->FormName(), "frmdatadisplay");
    // The button of the screen on show is disabled while it is open; Escape back to the start
    // screen re-enables it and leaves it unchecked.
    EXPECT_FALSE(enabled(BarButton::Data)) << "the pressed screen button is disabled";
    EXPECT_TRUE(main->HandleKey(Qt::Key_Escape, false));
    EXPECT_EQ(main->currentScreenWindow(), main->startScreen());
    EXPECT_TRUE(enabled(BarButton::Data));
    EXPECT_FALSE(main->button(BarButton::Data)->isChecked());
    EXPECT_TRUE(main->HandleKey(Qt::Key_Escape, false)) << "swallowed on the start screen";
    EXPECT_TRUE(main->HandleKey(Qt::Key_Tab, false));
}

TEST_F(MainWindowTest, ConfigurationSavesOnlyWhatChanged) {
    start();
    main->SetScreenFactory(BarButton::Config, [](MainWindow& m) { return new ConfigScreen(m); });
    main->HandleCommStatus(7);
    // Port 1 is written to the store before the screen opens, so the file already names the port
    // in use and closing must not change it.
    main->settingsStore().Write("Port", 1);
    // Clearing the calls makes front() below the first call caused by opening the screen, the
    // InitComm with -1 that stops communication.
    calls.clear();
    main->button(BarButton::Config)->click();
    // Pumping the event loop lets the click's screen change take effect before the current screen
    // is cast.
    pump(700);
    auto* screen = dynamic_cast<ConfigScreen*>(main->currentScreenWindow());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(calls.front(), (ServerCall{"InitComm", -1})) << "communication stops";
    EXPECT_TRUE(screen->portOption(1)->isEnabled());
    EXPECT_FALSE(screen->portOption(2)->isEnabled()) << "a busy port cannot be chosen";
    EXPECT_TRUE(screen->portOption(1)->text().contains(ptyName));
    screen->balloonsOff()->setChecked(true);
    screen->companyName()->setText("Werkstatt Nord");
    // Cleared again so that the close must leave exactly one call: the restart on port 1.
    calls.clear();
    main->HandleKey(Qt::Key_Escape, false);
    const QString ini = iniText();
    EXPECT_TRUE(ini.contains("Balloons=Off"));
    EXPECT_TRUE(ini.contains("ShopName=Werkstatt Nord"));
    EXPECT_TRUE(ini.contains("Port=1")) << "the port was not changed";
    EXPECT_EQ(calls, (std::vector<ServerCall>{{"InitComm", 1}})) << "restarts on the same port";
    EXPECT_FALSE(main->settings().Balloons);
}

// Each simulated controller's identification, as the comm server reports it, belongs to
// its demo vehicle's system and to no other.
TEST(VerifyConnectedSystem, DemoVehiclesKnowTheirControllers) {
    // The demo database's system table supplies each vehicle's system, which each case makes
    // current before asking whether the hardware and software identify a controller of that
    // vehicle.
    DiagDatabase vehicles;
    DiagLoader::LoadFile(TOLVAR_DATA_DIR "/tdata.ddb", vehicles);
    ItemModel model;
    model.LoadSystemTable(vehicles);
    struct Case {
        int32_t vehicle;
        const char* hardware;
        const char* software;
        bool known;
    };
    const Case cases[] = {
        {1, "ME744-7A", "Weber Controller", true},
        {2, "ME744-11", "Weber Controller", true},
        {3, "ME744-11", "Weber Controller", true},
        {4, "M74-7000123", "Weber Controller", true},
        {5, "Model Unknown", "Delphi Controller", true},
        {7, "Visteon Controller", "PVM-100 (10 04 00 23)", true},
        {9, "UNKNOWN", "MA1.7", true},
        {2, "ME744-7A", "Weber Controller", false},
        {1, "ME744-11", "Weber Controller", false},
        {2, "BOSCH???", "Weber Controller", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vehicle);
        // The vehicle's SystemID field picks the current system, so the check runs against the
        // system that vehicle belongs to.
        DiagRecordset row = vehicles.Query("Vehicles", "VehicleID = " + std::to_string(c.vehicle));
        model.CurrentSystem =
            model.FindSystemByID(static_cast<int32_t>(FieldNumber(row.Field("SystemID"))));
        // Every case passes -1 here, while the last check passes 0 and expects false even for
        // vehicle 2's own identification.
        EXPECT_EQ(VerifyConnectedSystem(vehicles, model, c.vehicle, -1, c.hardware, c.software),
                  c.known)
            << c.hardware;
    }
    // System 1 is made current here for the last check.
    model.CurrentSystem = model.FindSystemByID(1);
    EXPECT_FALSE(VerifyConnectedSystem(vehicles, model, 2, 0, "ME744-11", "Weber Controller"))
        << "a brand without access";
}

} // namespace
} // namespace tolvar
