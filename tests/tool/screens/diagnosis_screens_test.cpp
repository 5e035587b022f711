// SPDX-License-Identifier: GPL-3.0-or-later
// From a trouble code to its diagnosis on the Weber-11 demo vehicle and its demo charts:
// the details, the chart walked against a scripted server, the procedures list, the wiring
// diagrams and the manual browser.
#include "code_details/code_details.h"
#include "diag_procs/diag_procs.h"
#include "diagnose/diagnose_screen.h"
#include "diagnose/diagnosis_control.h"
#include "support/main_window_fixture.h"
#include "support/modal_answer.h"
#include "trouble_codes/trouble_codes.h"
#include "wiring_diagram/diagram_view.h"
#include "wiring_diagram/wiring_diagram.h"

#include <QListWidget>
#include <QPushButton>
#include <QTextBrowser>
#include <QToolButton>

namespace tolvar {
namespace {

using testing::MainWindowTest;
using testing::Pump;

class DiagnosisScreens : public MainWindowTest {
protected:
    // Registers the DTC screen factory and sets link status 7 before any test opens a screen.
    void SetUp() override {
        Start();
        main->SetScreenFactory(BarButton::DTC,
                               [](SystemContext& m) { return new TroubleCodesScreen(m); });
        main->HandleCommStatus(7);
    }
    // Sends a slash-terminated fault list through the ReadCurrent item at 1000 ms and delivers it
    // at once.
    void Faults(const std::string& list) {
        main->Binding().OnNewFaults(
            static_cast<int16_t>(main->Model().FindItemByTag("ReadCurrent")->ReqID), 1000, list);
        main->Binding().ProcessEvents();
    }
    // Sends a raw throttle value at 2000 ms through the Throttle item and delivers it at once.
    void Throttle(int32_t raw) {
        main->Binding().OnNewData(
            static_cast<int16_t>(main->Model().FindItemByTag("Throttle")->ReqID), 2000, raw);
        main->Binding().ProcessEvents();
    }
    template <typename T> T* Current() { return dynamic_cast<T*>(main->CurrentScreenWindow()); }
    // Opens the trouble-code screen and feeds it two codes, C1202 and H3501, which fill rows 1 and
    // 2.
    TroubleCodesScreen* OpenCodes() {
        main->Button(BarButton::DTC)->click();
        Pump();
        Faults("C1202/H3501/");
        return Current<TroubleCodesScreen>();
    }
    // The manual browser, when one is open.
    QTextBrowser* ManualPage() {
        // The browser is a top-level window found by its object name; only a visible one counts.
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->objectName() == "frmManualBrowser" && window->isVisible())
                return window->findChild<QTextBrowser*>();
        return nullptr;
    }
};

// The walk a technician makes on the throttle sensor chart: the code is set, the closed and
// the open throttle read right, the codes are cleared; then back to the trouble codes.
TEST_F(DiagnosisScreens, ACodeIsDiagnosedFromItsDetailsToTheChartsConclusion) {
    TroubleCodesScreen* codes = OpenCodes();
    ASSERT_NE(codes, nullptr);
    // Column 6 of a code's row opens its details; column 7 opens the manual, as a later test
    // shows.
    codes->CellClicked(1, 6);
    Pump();
    auto* details = Current<CodeDetailsScreen>();
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->Description(), "Throttle position sensor voltage high");
    // Opening the details releases the ReadCurrent poll.
    EXPECT_FALSE(main->Model().FindItemByTag("ReadCurrent")->Requested) << "details poll nothing";
    ASSERT_TRUE(details->DiagnoseButton()->isEnabled());
    details->DiagnoseButton()->click();
    Pump();
    auto* diagnose = Current<DiagnoseScreen>();
    ASSERT_NE(diagnose, nullptr);
    DiagnosisControl& control = diagnose->Control();
    // Next waits until the chart's first step has read the codes.
    EXPECT_FALSE(control.NextButton()->isEnabled()) << "the codes are not read yet";

    // A C code reads as set, shown with a P prefix.
    Faults("C1202/");
    EXPECT_EQ(control.LiveText(), "P1202 is set.");
    // This step requests the throttle, and raw 5 reads as 2.0 %, inside the stated range.
    control.NextButton()->click();
    EXPECT_TRUE(main->Model().FindItemByTag("Throttle")->Requested);
    Throttle(5);
    EXPECT_EQ(control.LiveText(),
              "Throttle Position: 2.0 % (range 0.0 – 5.0 %) - within the expected range");
    control.YesButton()->click();
    // Raw 128 is the open-throttle reading; the second Yes ends the throttle steps and releases
    // the item.
    Throttle(128);
    control.YesButton()->click();
    EXPECT_FALSE(main->Model().FindItemByTag("Throttle")->Requested) << "released";
    control.NextButton()->click(); // the harness is checked
    Faults("C1202/");
    // Clearing the codes asks first, so No becomes visible and Yes starts the clear.
    control.NextButton()->click(); // clear the codes: asked first
    EXPECT_TRUE(control.NoButton()->isVisibleTo(&control));
    control.YesButton()->click();
    EXPECT_FALSE(control.YesButton()->isEnabled()) << "clearing";
    // The chart finishes only once the binding reports the codes cleared.
    main->Binding().OnFaultsCleared(true);
    main->Binding().ProcessEvents();
    EXPECT_EQ(control.StepText().toStdString(), main->Texts().Translate("DiagFixed"));
    // The report's walk keeps the values the answers were given on, and says the code's
    // state in words.
    const std::vector<std::string> walk = diagnose->Session().Runner().Walk();
    // The walk keeps each live value as it read when the answer was given.
    for (const char* line :
         {"P1202 is set.", "Throttle Position: 2.0 % (range 0.0 – 5.0 %) - within the expected "
                           "range"})
        EXPECT_NE(std::find(walk.begin(), walk.end(), line), walk.end()) << line;
    // No walk line says a code is set in the " - code set" form, since the set code appears as
    // "P1202 is set."
    EXPECT_EQ(std::count_if(walk.begin(), walk.end(),
                            [](const std::string& l) { return l.ends_with(" - code set"); }),
              0);
    EXPECT_EQ(walk.back(), main->Texts().Translate("DiagFixed"));

    // Closing each screen returns to the one that opened it, in order.
    main->CloseScreen(*diagnose);
    Pump();
    ASSERT_EQ(Current<CodeDetailsScreen>(), details);
    main->CloseScreen(*details);
    Pump();
    ASSERT_EQ(Current<TroubleCodesScreen>(), codes);
    // Back on the codes screen, ReadCurrent is requested again and the old rows are dropped, so
    // only one row is left until new codes arrive.
    EXPECT_TRUE(main->Model().FindItemByTag("ReadCurrent")->Requested) << "F1 reads again";
    EXPECT_EQ(codes->RowCount(), 1) << "the codes are read afresh";
    Faults("H3501/");
    EXPECT_EQ(codes->CellText(1, 0), "P3501");
}

TEST_F(DiagnosisScreens, ProceduresListTheVehiclesCodesAndChartsAndOpenThem) {
    // The screen is shown directly, with no bar button.
    auto* procs = new DiagProcsScreen(*main);
    main->ShowScreen(procs);
    Pump();
    EXPECT_EQ(procs->Version(), "3");
    EXPECT_EQ(procs->CodeList()->count(), 4);
    EXPECT_TRUE(procs->ChartList()->isEnabled());
    EXPECT_EQ(procs->ChartList()->item(0)->text(), "Coolant sensor low");

    // Selecting a code clears the chart selection, so one selection is kept across both lists.
    procs->ChartList()->setCurrentRow(0);
    procs->CodeList()->setCurrentRow(1);
    EXPECT_EQ(procs->ChartList()->currentRow(), -1) << "one selection over both lists";
    // Go on a code opens its details; Go on a chart opens the diagnosis on that chart's first
    // step.
    procs->Go();
    Pump();
    auto* details = Current<CodeDetailsScreen>();
    ASSERT_NE(details, nullptr);
    main->CloseScreen(*details);
    Pump();

    procs->ChartList()->setCurrentRow(0);
    procs->Go();
    Pump();
    auto* diagnose = Current<DiagnoseScreen>();
    ASSERT_NE(diagnose, nullptr);
    EXPECT_EQ(diagnose->Control().StepText().toStdString(),
              main->Texts().Translate("DiagEctStart"));
}

// The special test runs the throttle sensor's chart, which this vehicle offers.
TEST_F(DiagnosisScreens, TheThrottleSensorInitialisationRunsItsChart) {
    // The initialisation screen starts the throttle chart at once, with no code selected.
    auto* tps = new TpsInitDiagnosis(*main);
    main->ShowScreen(tps);
    Pump();
    EXPECT_EQ(tps->Control().StepText().toStdString(), main->Texts().Translate("DiagTpsInitStart"));
    tps->Control().NextButton()->click();
    // Raw 5 is the closed-throttle reading, which Yes accepts to finish the chart.
    Throttle(5);
    tps->Control().YesButton()->click();
    EXPECT_EQ(tps->Control().StepText().toStdString(), main->Texts().Translate("DiagTpsInitDone"));
}

TEST_F(DiagnosisScreens, AMissingChartOrPictureIsSaidAndNothingHangs) {
    OpenCodes();
    (*main->Model().TroubleCodes)[1].WDFileName = "missing.svg";
    (*main->Model().TroubleCodes)[1].ChartID = "TC3501_Oxygen"; // listed, without steps
    // Row 2 is the H3501 code, changed above.
    Current<TroubleCodesScreen>()->CellClicked(2, 6);
    Pump();
    auto* details = Current<CodeDetailsScreen>();
    ASSERT_NE(details, nullptr);
    QString said;
    // Answers the error box ahead of the click that shows it, keeping its text.
    testing::CloseNextModal(&said);
    details->DiagramButton()->click();
    Pump();
    EXPECT_EQ(said, "The wiring diagram could not be found: missing.svg");
    EXPECT_EQ(Current<CodeDetailsScreen>(), details) << "the details stay";

    details->DiagnoseButton()->click();
    Pump();
    auto* diagnose = Current<DiagnoseScreen>();
    ASSERT_NE(diagnose, nullptr);
    EXPECT_EQ(diagnose->Control().StepText(),
              "The chart \"Oxygen sensor response\" has no steps to walk yet. Use the code's "
              "details, its wiring diagram and the manual instead.");
    // With no steps, Next and Yes stay disabled so nothing waits on an answer.
    EXPECT_FALSE(diagnose->Control().NextButton()->isEnabled()) << "nothing to wait for";
    EXPECT_FALSE(diagnose->Control().YesButton()->isEnabled());
    main->CloseScreen(*diagnose);
    Pump();
    EXPECT_EQ(Current<CodeDetailsScreen>(), details) << "and back to the details";
}

TEST_F(DiagnosisScreens, WiringDiagramsFitZoomAndReturn) {
    OpenCodes();
    Current<TroubleCodesScreen>()->CellClicked(1, 6);
    Pump();
    Current<CodeDetailsScreen>()->DiagramButton()->click();
    Pump();
    auto* wiring = Current<WiringDiagramScreen>();
    ASSERT_NE(wiring, nullptr);
    DiagramView& view = wiring->View();
    ASSERT_TRUE(view.HasPicture());
    // The picture opens fitted to the window, and that scale is the floor for zooming out.
    const double fitted = view.Scale();
    view.ZoomBy(2);
    EXPECT_DOUBLE_EQ(view.Scale(), fitted * 2);
    // Zooming by 0.1 from twice the fitted scale would go to 0.2 of it, so the scale stops at the
    // fitted scale.
    view.ZoomBy(0.1);
    EXPECT_DOUBLE_EQ(view.Scale(), fitted) << "never smaller than the window";
    view.SetTool(DiagramView::Tool::Pan);
    EXPECT_EQ(view.dragMode(), QGraphicsView::ScrollHandDrag);

    // The tool buttons: one chosen at a time, and the chosen one stays chosen.
    auto* rectangle = wiring->findChild<QToolButton*>("BtnZRect");
    auto* pan = wiring->findChild<QToolButton*>("BtnPan");
    ASSERT_TRUE(rectangle->isChecked());
    pan->click();
    EXPECT_TRUE(pan->isChecked());
    EXPECT_FALSE(rectangle->isChecked());
    // Clicking the chosen tool again keeps it checked and keeps the hand-drag mode.
    pan->click();
    EXPECT_TRUE(pan->isChecked()) << "pressed again it stays the tool";
    EXPECT_EQ(view.dragMode(), QGraphicsView::ScrollHandDrag);
    main->CloseScreen(*wiring);
    Pump();
    EXPECT_NE(Current<CodeDetailsScreen>(), nullptr);
}

TEST_F(DiagnosisScreens, TheManualBrowserIsOneWindowWithItsAnchorsAndHistory) {
    OpenCodes();
    // Column 7 opens the manual at the code's anchor in codes.htm.
    Current<TroubleCodesScreen>()->CellClicked(1, 7);
    Pump();
    QTextBrowser* page = ManualPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->source().fileName(), "codes.htm");
    EXPECT_EQ(page->source().fragment(), "P1202");

    // A second call navigates the same window, adding to its back history.
    main->OpenManual("TS125/index.htm", "");
    Pump();
    EXPECT_EQ(ManualPage(), page) << "the second call navigates the same window";
    EXPECT_EQ(page->source().fileName(), "index.htm");
    EXPECT_TRUE(page->isBackwardAvailable());
    page->backward();
    EXPECT_EQ(page->source().fileName(), "codes.htm");

    QString said;
    testing::CloseNextModal(&said);
    // A path that leads out of the manuals is refused with a message, and the page stays where it
    // was.
    main->OpenManual("../../etc/passwd", "");
    Pump();
    EXPECT_TRUE(said.startsWith("The manual browser could not be started.")) << said.toStdString();
    EXPECT_EQ(page->source().fileName(), "codes.htm") << "nothing outside the manuals";
}

} // namespace
} // namespace tolvar
