// SPDX-License-Identifier: GPL-3.0-or-later
// Every screen and dialog a technician reaches, as a screen reader meets it: each control
// that takes the focus or can be pressed says what it does.
#include "base_timing/base_timing_screen.h"
#include "charts_meters/charts_meters.h"
#include "code_details/code_details.h"
#include "data_display/data_display.h"
#include "diag_procs/diag_procs.h"
#include "display/text_meter.h"
#include "reflash/reflash_screen.h"
#include "screen_table.h"
#include "sensor_data/sensor_data.h"
#include "support/accessible_names.h"
#include "support/main_window_fixture.h"
#include "tps_auto_learn/tps_auto_learn_screen.h"
#include "trouble_codes/trouble_codes.h"

#include <QDialog>
#include <QPushButton>
#include <QTimer>

namespace tolvar {
namespace {

using testing::MainWindowTest;
using testing::Pump;
using testing::UnnamedControls;

// Findings are gathered in unnamed rather than asserted one by one, so a single run reports every
// unnamed control of every screen at once, each prefixed with where it was found.
class AccessibilityTest : public MainWindowTest {
protected:
    void SetUp() override {
        Start();
        // The real screens are registered and status 7 (connected) is given, so the data buttons
        // are enabled and each screen can be opened.
        RegisterScreens(*main);
        main->HandleCommStatus(7);
    }
    // Looks at the modal window about to open, then closes it.
    void InspectNextModal(const QString& what) {
        // The timer is armed before the call that opens the modal. If that call waits until the
        // modal closes, this timer is what closes it and lets the test go on. If no modal is up
        // after 100 ms, that is itself recorded as a finding.
        QTimer::singleShot(100, [this, what] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal) {
                unnamed << what + ": did not open";
                return;
            }
            for (const QString& control : UnnamedControls(*modal))
                unnamed << what + ": " + control;
            modal->close();
        });
    }
    void Inspect(QWidget& window, const QString& what) {
        for (const QString& control : UnnamedControls(window))
            unnamed << what + ": " + control;
    }
    // The event loop is pumped after the click, so the screen is shown before CurrentScreenWindow
    // is read.
    QWidget* Open(BarButton button) {
        main->Button(button)->click();
        Pump();
        return main->CurrentScreenWindow();
    }
    QStringList unnamed;
};

TEST_F(AccessibilityTest, EveryControlOfEveryScreenAndDialogHasAName) {
    Inspect(*main, "button bar");
    // Each bar button is paired with its function key, which serves as the prefix of its findings,
    // e.g. "F2: <control>".
    for (const auto& [button, what] : {std::pair{BarButton::DTC, "F1"},
                                       {BarButton::Data, "F2"},
                                       {BarButton::SensorData, "F3"},
                                       {BarButton::Snapshot, "F4"},
                                       {BarButton::CustomerInfo, "F6"},
                                       {BarButton::Config, "F7"},
                                       {BarButton::Manuals, "F9"}}) {
        QWidget* screen = Open(button);
        ASSERT_NE(screen, nullptr) << what;
        Inspect(*screen, what);
    }

    // The cast is null if the Data button did not open a DataDisplay, and the assert stops the
    // test before it dereferences it.
    auto* display = dynamic_cast<DataDisplay*>(Open(BarButton::Data));
    ASSERT_NE(display, nullptr);
    // The save dialog is handed to the callback, which shows it before inspecting, so it is
    // checked as displayed.
    display->SaveLayout([this](QDialog& dialog) {
        dialog.show();
        Inspect(dialog, "F2 save layout");
    });
    InspectNextModal("F2 load layout");
    display->LoadLayout();
    // The stopped state shows other controls, so it is inspected separately. Resume then restarts
    // the display before the cell is entered.
    display->Stop();
    Pump();
    Inspect(*display, "F2 stopped");
    display->Resume();
    // Entering cell (1, 5) is expected to change the current screen to Charts and Meters, which
    // the cast below checks.
    display->EnterCell(1, 5);
    Pump();
    auto* charts = dynamic_cast<ChartsMeters*>(main->CurrentScreenWindow());
    ASSERT_NE(charts, nullptr);
    Inspect(*charts, "Charts and Meters");

    auto* sensors = dynamic_cast<SensorData*>(Open(BarButton::SensorData));
    ASSERT_NE(sensors, nullptr);
    sensors->SaveLayout([this](QDialog& dialog) {
        dialog.show();
        Inspect(dialog, "F3 save layout");
    });
    // A meter reads as its item, value and units.
    sensors->Meter(0)->SetValueText("1250");
    // A meter's accessible name is its caption, a colon, the value and its units. For a caption C
    // and units U, the value "1250" must read "C: 1250 U".
    EXPECT_EQ(QAccessible::queryAccessibleInterface(sensors->Meter(0))->text(QAccessible::Name),
              sensors->Meter(0)->CaptionText() + ": 1250 " + sensors->Meter(0)->UnitsText());
    InspectNextModal("F3 meter item");
    sensors->ChooseItem(0);

    // The Reflash screen has no bar button, so it is shown directly. The start window is then
    // shown again, so the Alt+V that follows starts from the start screen.
    auto* reflash = new ReflashScreen(*main);
    main->ShowScreen(reflash);
    Pump();
    Inspect(*reflash, "Reflash");
    main->ShowScreen(main->StartWindow());

    InspectNextModal("vehicle menu");
    // The true argument is Alt, so this is Alt+V. The vehicle menu it opens is caught by the
    // InspectNextModal armed just above.
    main->HandleKey(Qt::Key_V, true);
    Pump();
    QWidget* codes = Open(BarButton::DTC);
    ASSERT_NE(codes, nullptr);
    InspectNextModal("question");
    // Clearing codes asks a question first, and the timer armed above inspects and closes that
    // question.
    codes->findChild<QAbstractButton*>("BtnClearCodes")->click();
    Pump();
    main->HandleKey(Qt::Key_F11, false);
    Pump();
    // If F11 leaves no active window, the help window is not inspected and nothing is recorded for
    // it.
    if (QWidget* help = QApplication::activeWindow())
        Inspect(*help, "help");
    main->ShowScreen(new TpsAutoLearnScreen(*main));
    Pump();
    Inspect(*main->CurrentScreenWindow(), "TPS auto-learn");
    main->ShowScreen(new BaseTimingScreen(*main));
    Pump();
    Inspect(*main->CurrentScreenWindow(), "base timing");
    // All findings are printed one per line, so a failure names every control at once.
    EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join('\n').toStdString();
    // The bar's buttons are buttons (pressed while their screen is open), not check boxes.
    for (const BarButton button :
         {BarButton::DTC, BarButton::Data, BarButton::TPSInit, BarButton::Print, BarButton::Units})
        EXPECT_EQ(QAccessible::queryAccessibleInterface(main->Button(button))->role(),
                  QAccessible::Button);
}

// From a code to its diagnosis: the details, the chart, the wiring diagram, the manual
// browser and the procedures list.
TEST_F(AccessibilityTest, EveryDiagnosisScreenHasNames) {
    auto* codes = dynamic_cast<TroubleCodesScreen*>(Open(BarButton::DTC));
    ASSERT_NE(codes, nullptr);
    // Feeds the binding one fault, "C1202/", under the ReadCurrent request id, as if it came from
    // the server. It then processes events so the open screen shows it. The helper is called again
    // once the diagnosis screen is up, so that screen has a code too.
    auto faults = [this] {
        main->Binding().OnNewFaults(
            static_cast<int16_t>(main->Model().FindItemByTag("ReadCurrent")->ReqID), 1000,
            "C1202/");
        main->Binding().ProcessEvents();
    };
    faults();
    // Clicking cell (1, 6) opens the code's details.
    codes->CellClicked(1, 6);
    Pump();
    auto* details = dynamic_cast<CodeDetailsScreen*>(main->CurrentScreenWindow());
    ASSERT_NE(details, nullptr);
    Inspect(*details, "code details");
    details->DiagramButton()->click();
    Pump();
    Inspect(*main->CurrentScreenWindow(), "wiring diagram");
    // The diagram is closed, which leaves the details screen current, so its Diagnose button can
    // be pressed.
    main->CloseScreen(*main->CurrentScreenWindow());
    details->DiagnoseButton()->click();
    faults();
    Pump();
    Inspect(*main->CurrentScreenWindow(), "diagnosis");
    main->OpenManual("codes.htm#P1202", "");
    Pump();
    // The manual browser is found as a top-level window by its object name. If none has that name,
    // nothing is inspected and nothing is recorded.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == "frmManualBrowser")
            Inspect(*window, "manual browser");
    auto* procs = new DiagProcsScreen(*main);
    main->ShowScreen(procs);
    Pump();
    Inspect(*procs, "procedures");
    EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join('\n').toStdString();
}

} // namespace
} // namespace tolvar
