// SPDX-License-Identifier: GPL-3.0-or-later
// The main window against the demo data with a scripted comm server: start-up, the comm
// status table and the configuration screen.
#include "config/config_screen.h"
#include "main_window/verify_system.h"
#include "support/contrast.h"
#include "support/main_window_fixture.h"
#include "support/modal_answer.h"
#include "windows/theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QKeySequence>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

namespace tolvar {
namespace {

using testing::MainWindowTest;
using testing::Pump;
using testing::ServerCall;

// A screen that only has its name and what the test declares of it.
class StandIn final : public ScreenWindow {
public:
    // The report flag is fixed when the object is made. Recording and blocksLeaving are public, so
    // a test can change them while the screen is shown.
    StandIn(const QString& formName, bool report) : ScreenWindow(formName), report_(report) {}
    bool HasReport() const override { return report_; }
    RecordingControls* Recording() override { return recording; }
    bool BlocksLeaving() const override { return blocksLeaving; }
    // Null means the screen declares no recording controls, so X, comma, full stop and E are not
    // handled for it.
    RecordingControls* recording = nullptr;
    // While true, close() is refused, and the screen stays current and visible.
    bool blocksLeaving = false;

private:
    bool report_;
};

// The name and the report flag are captured by value, so the returned factory can make a fresh
// StandIn each time a button is pressed, long after this call has returned.
MainWindow::ScreenFactory standIn(const QString& formName, bool report = false) {
    return [formName, report](SystemContext&) { return new StandIn(formName, report); };
}

// Recording controls that only note the keys they were given.
class NotedKeys final : public RecordingControls {
public:
    // Each query returns a fixed value and each setter does nothing; only Act keeps anything, so a
    // test can compare the sequence of actions a screen received.
    double SliderValue() const override { return 0; }
    double AxisMaximum() const override { return 30; }
    void SetAxis(double, double) override {}
    void SetSliderValue(double) override {}
    bool StopEnabled() const override { return false; }
    void PressStop() override {}
    std::optional<int32_t> TriggerTime() const override { return std::nullopt; }
    void Act(RecordingAction action) override { acts.push_back(action); }
    std::vector<RecordingAction> acts;
};

const BarButton kScreenButtons[] = {
    BarButton::DTC,          BarButton::Data,   BarButton::SensorData, BarButton::Snapshot,
    BarButton::CustomerInfo, BarButton::Config, BarButton::Manuals};

void registerEveryScreen(MainWindow& main) {
    for (BarButton b : kScreenButtons)
        main.SetScreenFactory(b, standIn("frmStandIn"));
    main.SetSpecialTestFactory("Diag Procs", standIn("frmDiagProcs"));
}

// Returns the first visible top-level window with this object name, or null. Hidden windows are
// skipped, so a closed help window counts as gone.
QWidget* topLevel(const char* name) {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == name && window->isVisible())
            return window;
    return nullptr;
}

TEST_F(MainWindowTest, StartsWithDefaultsAFreePortAndTheChosenVehicle) {
    Start();
    const QString ini = IniText();
    // The ini file is read after Start to check the defaults that start-up wrote, together with
    // the vehicle the fixture chose.
    EXPECT_TRUE(ini.contains("RefreshTimer=200"));
    EXPECT_TRUE(ini.contains("Balloons=On"));
    EXPECT_TRUE(ini.contains("Vehicle=2"));
    // The pseudo-terminal is port 1 and is free; port 2 has no device behind it and is reported as
    // busy.
    EXPECT_EQ(main->FreePorts()[1], true) << "the pseudo-terminal is free";
    EXPECT_EQ(main->FreePorts()[2], false) << "a missing device is busy";
    EXPECT_EQ(main->Port(), 1);
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(server->device, 32);
    // After start-up, the most recent server call opens communication on the chosen port 1.
    EXPECT_EQ(calls.back(), (ServerCall{"InitComm", 1}));
    EXPECT_EQ(main->windowTitle(), "Tolvar Diagnostic System");
    EXPECT_EQ(main->StartWindow()->VehicleText(), "TS 125 (Weber-11)");
    registerEveryScreen(*main);
    // Before any comm status arrives, the data screens are off but the vehicle button is on.
    for (BarButton b :
         {BarButton::DTC, BarButton::Data, BarButton::SensorData, BarButton::Snapshot})
        EXPECT_FALSE(Enabled(b)) << "no data before the server has said anything";
    EXPECT_TRUE(Enabled(BarButton::ECUToggle));
    main->HandleCommStatus(7);
    EXPECT_TRUE(Enabled(BarButton::Data));
}

TEST_F(MainWindowTest, CommStatusTable) {
    Start();
    registerEveryScreen(*main);
    struct Case {
        int32_t status;
        QString text;
        // The flags say whether, in that status, the data buttons, TPSInit, the vehicle button and
        // Config are enabled.
        bool data, tests, vehicleMenu, config;
    };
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
    // The cases run in order on the same window, so each row also checks that nothing from the
    // previous status lingers. For example, 8 follows 6: tests stay true while the vehicle button
    // turns off.
    for (const Case& c : cases) {
        main->HandleCommStatus(c.status);
        SCOPED_TRACE(c.status);
        EXPECT_EQ(main->CommStatusLabel()->text(), c.text);
        for (BarButton b : {BarButton::DTC, BarButton::Data, BarButton::SensorData,
                            BarButton::Snapshot, BarButton::CustomerInfo, BarButton::Units})
            EXPECT_EQ(Enabled(b), c.data);
        EXPECT_EQ(Enabled(BarButton::TPSInit), c.tests);
        EXPECT_EQ(Enabled(BarButton::ECUToggle), c.vehicleMenu);
        EXPECT_EQ(Enabled(BarButton::Config), c.config);
        // Exit and Help stay enabled in every status.
        EXPECT_TRUE(Enabled(BarButton::Exit));
        EXPECT_TRUE(Enabled(BarButton::Help));
    }
    // Another controller's identification: "Unknown ECU" and back to the start screen.
    server->hardware = "ME744-7A";
    main->HandleCommStatus(7);
    EXPECT_EQ(main->CommStatusLabel()->text(), "Unknown ECU");
    EXPECT_FALSE(Enabled(BarButton::Data));
    EXPECT_TRUE(Enabled(BarButton::ECUToggle));
    EXPECT_EQ(main->CurrentScreenWindow(), main->StartWindow());
}

TEST_F(MainWindowTest, KeysPressEnabledButtonsOnly) {
    Start();
    main->SetScreenFactory(BarButton::Data, standIn("frmDataDisplay"));
    // Status 4 reads "Not connected" with the data buttons off. F2 is still consumed (true), but
    // no screen opens.
    main->HandleCommStatus(4);
    EXPECT_TRUE(main->HandleKey(Qt::Key_F2, false));
    EXPECT_EQ(main->CurrentScreenWindow(), main->StartWindow()) << "F2 while disabled";
    main->HandleCommStatus(7);
    EXPECT_TRUE(main->HandleKey(Qt::Key_F2, false));
    ASSERT_NE(main->CurrentScreenWindow(), main->StartWindow());
    // The form name comes back in lower case: "frmDataDisplay" reads "frmdatadisplay".
    EXPECT_EQ(main->CurrentScreenWindow()->FormName(), "frmdatadisplay");
    // The shown screen's own button is disabled while its screen is open. After Escape it is
    // enabled again and unchecked.
    EXPECT_FALSE(Enabled(BarButton::Data)) << "the pressed screen button is disabled";
    EXPECT_TRUE(main->HandleKey(Qt::Key_Escape, false));
    EXPECT_EQ(main->CurrentScreenWindow(), main->StartWindow());
    EXPECT_TRUE(Enabled(BarButton::Data));
    EXPECT_FALSE(main->Button(BarButton::Data)->isChecked());
    // Escape and Tab on the start screen are still reported as handled.
    EXPECT_TRUE(main->HandleKey(Qt::Key_Escape, false)) << "swallowed on the start screen";
    EXPECT_TRUE(main->HandleKey(Qt::Key_Tab, false));
}

// The window manager's close (Alt+F4) of a screen's window leaves that screen as its close
// button does, unless it may not be left now; of the start screen's, it ends the tool.
TEST_F(MainWindowTest, ClosingAWindowLeavesItsScreenOrEndsTheTool) {
    Start();
    StandIn* shown = nullptr;
    // The factory keeps a pointer to the screen it made, so the test can close that window itself,
    // as a window manager would.
    main->SetScreenFactory(BarButton::Data, [&shown](SystemContext&) {
        shown = new StandIn("frmDataDisplay", false);
        return shown;
    });
    main->HandleCommStatus(7);
    main->Button(BarButton::Data)->click();
    ASSERT_EQ(main->CurrentScreenWindow(), shown);
    shown->blocksLeaving = true;
    // close() returns false while the screen blocks leaving, and the screen stays current and
    // visible.
    EXPECT_FALSE(shown->close());
    EXPECT_EQ(main->CurrentScreenWindow(), shown) << "a controller being programmed keeps it";
    EXPECT_TRUE(shown->isVisible());
    shown->blocksLeaving = false;
    shown->close();
    // Events are pumped before checking, so anything the close queued has run before the return to
    // the start screen is checked.
    Pump();
    EXPECT_EQ(main->CurrentScreenWindow(), main->StartWindow());
    EXPECT_FALSE(main->Button(BarButton::Data)->isChecked());
    EXPECT_TRUE(main->isVisible() && main->StartWindow()->isVisible());

    // Closing the start window, unlike a screen's window, shuts the tool down and hides the main
    // window.
    main->StartWindow()->close();
    EXPECT_TRUE(main->ShuttingDown()) << "closing the start screen ends the tool";
    EXPECT_FALSE(main->isVisible());
}

// A screen that cannot open (it said why) leaves the shown screen and its button as they were.
TEST_F(MainWindowTest, AScreenThatCannotOpenLeavesTheShownOneAsItWas) {
    Start();
    main->SetScreenFactory(BarButton::Data, standIn("frmDataDisplay"));
    // A factory that returns null stands for a screen that cannot open.
    main->SetScreenFactory(BarButton::Snapshot,
                           [](SystemContext&) -> ScreenWindow* { return nullptr; });
    main->HandleCommStatus(7);
    main->Button(BarButton::Data)->click();
    ScreenWindow* shown = main->CurrentScreenWindow();
    main->Button(BarButton::Snapshot)->click();
    EXPECT_EQ(main->CurrentScreenWindow(), shown);
    EXPECT_TRUE(main->Button(BarButton::Data)->isChecked());
    EXPECT_FALSE(main->Button(BarButton::Snapshot)->isChecked());
    // The Snapshot button is left unchecked and enabled, and the Data screen and its checked
    // button are untouched.
    EXPECT_TRUE(Enabled(BarButton::Snapshot)) << "it may be tried again";
    EXPECT_TRUE(main->HandleKey(Qt::Key_Escape, false));
    EXPECT_EQ(main->CurrentScreenWindow(), main->StartWindow()) << "Escape still leaves F2";
}

// A screen that declares recording controls gets X, comma, full stop and E, whatever its
// name; one that declares none gets them as its own keys.
TEST_F(MainWindowTest, TheRecordingKeysFollowWhatAScreenDeclares) {
    Start();
    NotedKeys keys;
    main->SetScreenFactory(BarButton::Snapshot, [&keys](SystemContext&) {
        // The form name matches no known screen, so the recording keys can only come from the
        // declared controls.
        auto* screen = new StandIn("frmAnyName", false);
        screen->recording = &keys;
        return screen;
    });
    main->SetScreenFactory(BarButton::Data, standIn("frmDataDisplay"));
    main->HandleCommStatus(7);
    main->Button(BarButton::Snapshot)->click();
    // X, comma, full stop and E map to Mark, Stop, Resume and Export, in that order.
    for (const int key : {Qt::Key_X, Qt::Key_Comma, Qt::Key_Period, Qt::Key_E})
        EXPECT_TRUE(main->HandleKey(key, false));
    EXPECT_EQ(keys.acts,
              (std::vector<RecordingAction>{RecordingAction::Mark, RecordingAction::Stop,
                                            RecordingAction::Resume, RecordingAction::Export}));
    EXPECT_FALSE(Enabled(BarButton::Print)) << "no report declared";
    main->Button(BarButton::Data)->click();
    EXPECT_FALSE(main->HandleKey(Qt::Key_X, false)) << "the named live screen declares nothing";
    EXPECT_EQ(keys.acts.size(), 4u);
}

// Buttons whose screen this version lacks stay grey through every comm status
// and their balloons say why; registering the screen is all it takes to offer them.
TEST_F(MainWindowTest, ButtonsWithoutTheirScreenStayDisabled) {
    Start();
    main->SetScreenFactory(BarButton::Data, standIn("frmDataDisplay"));
    // Every screen button except Data is left without a factory in this test.
    const BarButton missing[] = {BarButton::DTC,     BarButton::SensorData, BarButton::Snapshot,
                                 BarButton::TPSInit, BarButton::Config,     BarButton::CustomerInfo,
                                 BarButton::Manuals};
    EXPECT_FALSE(Enabled(BarButton::SensorData)) << "grey from the start";
    // The sequence starts and ends with 7, so not even a reconnection after a lost link or an
    // unprogrammed ECU brings these buttons back.
    for (int32_t status : {7, 4, 8, 10, 7}) {
        main->HandleCommStatus(status);
        for (BarButton b : missing) {
            SCOPED_TRACE(main->Button(b)->objectName().toStdString());
            EXPECT_FALSE(Enabled(b)) << status;
            EXPECT_EQ(main->Button(b)->property("balloonNote").toString(),
                      "This screen is not available in this version of the tool.");
        }
    }
    EXPECT_TRUE(Enabled(BarButton::Data));
    // F3 belongs to the Sensor Data button, which has no screen. The key is still consumed, but
    // the start screen stays.
    EXPECT_TRUE(main->HandleKey(Qt::Key_F3, false));
    EXPECT_EQ(main->CurrentScreenWindow(), main->StartWindow()) << "F3 does nothing";

    main->Button(BarButton::Data)->click();
    EXPECT_FALSE(Enabled(BarButton::Print)) << "a screen that declares no report";
    main->HandleKey(Qt::Key_Escape, false);
    // Data is registered again with a report, and Sensor Data gets a factory. The next status 7 is
    // what enables Sensor Data, and the new Data screen enables Print with an empty balloon note.
    main->SetScreenFactory(BarButton::Data, standIn("frmDataDisplay", true));
    main->SetScreenFactory(BarButton::SensorData, standIn("frmSensorData"));
    main->HandleCommStatus(7);
    EXPECT_TRUE(Enabled(BarButton::SensorData));
    main->Button(BarButton::Data)->click();
    EXPECT_TRUE(Enabled(BarButton::Print));
    EXPECT_EQ(main->Button(BarButton::Print)->property("balloonNote").toString(), "");
}

// The whole bar fits a 1024 x 768 screen (the bar is 2/9 of its height) with each status
// text, the longest included, and the status shows whole inside the window.
TEST_F(MainWindowTest, BarFitsA1024PixelScreen) {
    Start();
    // 768 * 2 / 9 is 170 in integer arithmetic, so the bar is 1024 x 170.
    const QRect bar(0, 0, 1024, 768 * 2 / 9);
    main->resize(bar.size());
    Pump();
    ASSERT_EQ(main->size(), bar.size());
    for (int32_t status : {0, 3, 4, 6, 7, 8, 9, 10, 42}) {
        main->HandleCommStatus(status);
        // The layout is activated so the geometries follow the new status text before they are
        // measured.
        main->layout()->activate();
        const QLabel* label = main->CommStatusLabel();
        SCOPED_TRACE(label->text().toStdString());
        EXPECT_LE(main->minimumSizeHint().width(), bar.width());
        EXPECT_LE(main->minimumSizeHint().height(), bar.height());
        EXPECT_TRUE(bar.contains(label->geometry()));
        // The label's content width must hold the whole text plus its indent, so no status is cut
        // short.
        EXPECT_GE(label->contentsRect().width(),
                  label->fontMetrics().horizontalAdvance(label->text()) + label->indent());
        // Every button, not only the bar's screen buttons, must lie inside the 1024 x 170 area.
        for (QAbstractButton* button : main->findChildren<QAbstractButton*>())
            EXPECT_TRUE(bar.contains(button->geometry())) << button->objectName().toStdString();
    }
}

// In the tool's dark look an enabled button reads lighter than a disabled one, and the
// status reads on its ground in every colour, black ("Communications lost.") included.
TEST_F(MainWindowTest, BarReadsInTheTheme) {
    // The theme is applied before Start so the window is built in it. The style sheet is cleared
    // at the end because qApp outlives this test.
    ApplyThemeStyle(*qApp);
    Start();
    main->SetScreenFactory(BarButton::Data, standIn("frmDataDisplay"));
    for (int32_t status : {0, 3, 6, 7, 8, 42}) {
        main->HandleCommStatus(status);
        SCOPED_TRACE(status);
        const QImage on = main->Button(BarButton::Help)->grab().toImage();
        // Help is enabled in every status, and Sensor Data has no factory here, so it is always
        // disabled. That gives one enabled and one disabled button to compare.
        const QImage off = main->Button(BarButton::SensorData)->grab().toImage();
        // The enabled button's mean lightness must exceed the disabled one's by more than 40.
        EXPECT_GT(testing::MeanLightness(on), testing::MeanLightness(off) + 40);
        // Large bold text: WCAG asks 3 to 1.
        QLabel* label = main->CommStatusLabel();
        EXPECT_GE(testing::TextContrast(label->grab().toImage(), QPoint(1, 1)), 3.0);
    }
    qApp->setStyleSheet(QString());
}

// Letting the port go for the configuration is no lost link; a link lost in use is.
TEST_F(MainWindowTest, AReleasedPortIsNotALostLink) {
    Start();
    main->HandleCommStatus(7);
    // After the port is released, neither 8 nor the 3 from a cut-off read shows a fault; both read
    // "Not connected".
    main->Binding().ReleasePort();
    main->HandleCommStatus(8);
    EXPECT_EQ(main->CommStatusLabel()->text(), "Not connected");
    // A read cut short by the closing port misses its echo: still no cable fault.
    main->HandleCommStatus(3);
    EXPECT_EQ(main->CommStatusLabel()->text(), "Not connected");
    // Once the port is taken back and the link is connected (7), an 8 reads as a lost link again.
    main->Binding().UsePort(1);
    main->HandleCommStatus(7);
    main->HandleCommStatus(8);
    EXPECT_EQ(main->CommStatusLabel()->text(), "Communications lost.");
}

TEST_F(MainWindowTest, AltVOpensTheVehicleMenu) {
    Start();
    main->HandleCommStatus(7);
    QString said, window;
    // Armed before the key, this records the text and object name of the next modal and closes it.
    testing::CloseNextModal(&said, &window);
    // The calls are cleared so that front() is the first server call made by Alt+V.
    calls.clear();
    EXPECT_TRUE(main->HandleKey(Qt::Key_V, true));
    EXPECT_EQ(window, "frmBrand");
    ASSERT_FALSE(calls.empty());
    // The first call is InitComm with -1, which the configuration test also expects when
    // communication stops.
    EXPECT_EQ(calls.front(), (ServerCall{"InitComm", -1}));
    // The vehicle button's balloon names the shortcut as the platform writes it.
    EXPECT_TRUE(main->Button(BarButton::ECUToggle)
                    ->property("balloonNote")
                    .toString()
                    .contains(QKeySequence(kVehicleMenuKey).toString(QKeySequence::NativeText)));

    // In status 8 the vehicle button is disabled, so Alt+V is consumed without any server call.
    main->HandleCommStatus(8); // the vehicle button is disabled
    calls.clear();
    EXPECT_TRUE(main->HandleKey(Qt::Key_V, true));
    EXPECT_TRUE(calls.empty());
}

// Help opens in the tool's own window, without a desktop browser; Escape closes it. Without
// the pages the tool says so.
TEST_F(MainWindowTest, HelpOpensInTheToolAndEscapeClosesIt) {
    Start();
    EXPECT_TRUE(main->HandleKey(Qt::Key_F11, false));
    QWidget* help = topLevel(kHelpWindowName);
    ASSERT_NE(help, nullptr);
    // The help window shows the help pages' text and carries the tool's name in its title.
    EXPECT_TRUE(help->findChild<QTextBrowser*>()->toPlainText().contains("Connecting"));
    EXPECT_EQ(help->findChild<QLabel*>("menuTitle")->text(),
              QString::fromUtf8("Tolvar Diagnostic System — Help"));
    help->activateWindow();
    Pump();
    ASSERT_EQ(QApplication::activeWindow(), help);
    EXPECT_TRUE(main->HandleKey(Qt::Key_Escape, false));
    Pump();
    EXPECT_EQ(topLevel(kHelpWindowName), nullptr);

    // AppPath is pointed at a directory that does not exist, so the help pages cannot be found.
    main->CurrentSettings().AppPath = config.path() + "/no-help-here";
    QString said, window;
    testing::CloseNextModal(&said, &window);
    EXPECT_TRUE(main->HandleKey(Qt::Key_F11, false));
    EXPECT_EQ(said, "The help pages could not be opened.");
    // In that case the tool shows a message and does not open a help window.
    EXPECT_EQ(topLevel(kHelpWindowName), nullptr);
}

TEST_F(MainWindowTest, ConfigurationSavesOnlyWhatChanged) {
    Start();
    main->SetScreenFactory(BarButton::Config, [](SystemContext& m) { return new ConfigScreen(m); });
    main->HandleCommStatus(7);
    // Port 1 is written first, so finding Port=1 after leaving the screen shows the unchanged port
    // was kept.
    main->SettingsStore().Write("Port", 1);
    calls.clear();
    main->Button(BarButton::Config)->click();
    // This pump is longer than the others before the screen is read.
    Pump(700);
    auto* screen = dynamic_cast<ConfigScreen*>(main->CurrentScreenWindow());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(calls.front(), (ServerCall{"InitComm", -1})) << "communication stops";
    EXPECT_TRUE(screen->PortOption(1)->isEnabled());
    EXPECT_FALSE(screen->PortOption(2)->isEnabled()) << "a busy port cannot be chosen";
    // The option for port 1 is labelled with the pseudo-terminal's name and is enabled; port 2,
    // which has no device, is disabled.
    EXPECT_TRUE(screen->PortOption(1)->text().contains(ptyName));
    screen->BalloonsOff()->setChecked(true);
    screen->CompanyName()->setText("Werkstatt Nord");
    calls.clear();
    // Leaving with Escape saves the changed balloon and shop-name settings. It also restarts
    // communication once, on the same port 1.
    main->HandleKey(Qt::Key_Escape, false);
    const QString ini = IniText();
    EXPECT_TRUE(ini.contains("Balloons=Off"));
    EXPECT_TRUE(ini.contains("ShopName=Werkstatt Nord"));
    EXPECT_TRUE(ini.contains("Port=1")) << "the port was not changed";
    EXPECT_EQ(calls, (std::vector<ServerCall>{{"InitComm", 1}})) << "restarts on the same port";
    // The in-memory settings take the saved Balloons value as well as the ini file.
    EXPECT_FALSE(main->CurrentSettings().Balloons);
}

// Each simulated controller's identification, as the comm server reports it, belongs to
// its demo vehicle's system and to no other.
TEST(VerifyConnectedSystem, DemoVehiclesKnowTheirControllers) {
    DiagDatabase vehicles;
    // The vehicles come from the tool's data file under TOLVAR_DATA_DIR.
    DiagLoader::LoadFile(TOLVAR_DATA_DIR "/tdata.ddb", vehicles);
    ItemModel model;
    model.LoadSystemTable(vehicles);
    struct Case {
        int32_t vehicle;
        const char* hardware;
        const char* software;
        bool known;
    };
    // The first seven rows pair each vehicle with its own controller's ids and expect them to be
    // accepted. The last three give vehicle 2 vehicle 1's hardware, vehicle 1 vehicle 2's, and
    // vehicle 2 a hardware id no vehicle has; all are expected to be rejected.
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
        // The vehicle's row gives its SystemID, and the current system is set from it, so each
        // check runs against that vehicle's own system.
        DiagRecordset row = vehicles.Query("Vehicles", "VehicleID = " + std::to_string(c.vehicle));
        model.CurrentSystem =
            model.FindSystemByID(static_cast<int32_t>(FieldNumber(row.Field("SystemID"))));
        EXPECT_EQ(VerifyConnectedSystem(vehicles, model, c.vehicle, -1, c.hardware, c.software),
                  c.known)
            << c.hardware;
    }
    // With system 1 current and 0 rather than -1 as the fourth argument, vehicle 2's own ids must
    // be rejected.
    model.CurrentSystem = model.FindSystemByID(1);
    EXPECT_FALSE(VerifyConnectedSystem(vehicles, model, 2, 0, "ME744-11", "Weber Controller"))
        << "a brand without access";
}

} // namespace
} // namespace tolvar
