// SPDX-License-Identifier: GPL-3.0-or-later
// The tool without a mouse: each screen family by its keys, as a table of keys and what
// they do.
#include "code_details/code_details.h"
#include "diag_procs/diag_procs.h"
#include "display/text_meter.h"
#include "forms/message_box.h"
#include "screen_table.h"
#include "sensor_data/sensor_data.h"
#include "support/accessible_names.h"
#include "support/live_screens.h"
#include "trouble_codes/trouble_codes.h"
#include "wiring_diagram/diagram_view.h"

#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTimer>

namespace tolvar {
namespace {

using testing::MainWindowTest;
using testing::Pump;

// A key pressed where the focus is, through the tool's own key handling.
void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* modal = QApplication::activeModalWidget();
    QWidget* target = modal ? modal->focusWidget() : QApplication::focusWidget();
    if (!target)
        target = modal ? modal : QApplication::activeWindow();
    ASSERT_NE(target, nullptr);
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(target, &release);
}

class KeyboardTest : public MainWindowTest {
protected:
    void SetUp() override {
        Start();
        RegisterScreens(*main);
    }
};

// Return presses the button with the focus; the safe answer has it first.
TEST_F(KeyboardTest, AQuestionIsAnsweredByTheFocusedButton) {
    const struct {
        std::vector<int> keys;
        int answer;
    } cases[] = {
        {{Qt::Key_Return}, ResultNo},
        {{Qt::Key_Backtab, Qt::Key_Return}, ResultYes},
        {{Qt::Key_Backtab, Qt::Key_Space}, ResultYes},
        {{Qt::Key_Backtab, Qt::Key_Tab, Qt::Key_Enter}, ResultNo},
    };
    for (const auto& c : cases) {
        QTimer::singleShot(50, [&] {
            // As a window manager does: the question is the active window.
            if (QWidget* modal = QApplication::activeModalWidget()) {
                modal->activateWindow();
                Pump(20);
            }
            for (const int key : c.keys)
                press(key);
        });
        // A key that does not answer fails the case rather than the whole run.
        QTimer guard;
        guard.setSingleShot(true);
        guard.callOnTimeout([] {
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
        guard.start(3000);
        MessageOptions question;
        question.buttons = MsgYesNo;
        question.defaultButton = ResultNo;
        EXPECT_EQ(ShowMessage("Clear codes?", main->Texts(), question, main.get()), c.answer)
            << "case " << &c - cases;
    }
}

// Tab goes from the open screen's last control on to the bar, and Shift+Tab back.
TEST_F(KeyboardTest, TabWalksTheScreenAndTheBarAsOneChain) {
    DataDisplay* display = testing::OpenLiveScreens(*main);
    ASSERT_NE(display, nullptr);
    auto* grid = display->findChild<QTableWidget*>();
    grid->setFocus();
    Pump();
    QWidget* last = grid;
    for (int step = 0; step < 30 && QApplication::focusWidget() &&
                       QApplication::focusWidget()->window() == display;
         ++step) {
        last = QApplication::focusWidget();
        press(Qt::Key_Tab);
        Pump(10);
    }
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->window(), main.get()) << "on to the bar";
    EXPECT_NE(last, grid) << "Tab left the table";
    press(Qt::Key_Backtab);
    Pump(10);
    EXPECT_EQ(QApplication::focusWidget(), last) << "and back";
}

// The Data Display's keys: the selection moves one row, Space pauses the row, Return
// presses a focused button, 2 opens the chart of the row.
TEST_F(KeyboardTest, TheDataDisplayByKeys) {
    DataDisplay* display = testing::OpenLiveScreens(*main);
    ASSERT_NE(display, nullptr);
    display->findChild<QTableWidget*>()->setFocus();
    display->SelectRow(1);
    const QString first = display->CellText(1, 1);
    press(Qt::Key_Down);
    EXPECT_EQ(display->SelectedRow(), 2) << "one row, not two";
    press(Qt::Key_Space);
    EXPECT_EQ(display->StatusIcon(2), "REDX") << "Space pauses the row";
    display->SelectRow(2);
    auto* up = display->findChild<QPushButton*>("cmdUp");
    up->setFocus();
    press(Qt::Key_Return);
    EXPECT_NE(display->CellText(2, 1), QString()) << "the row moved up";
    EXPECT_EQ(display->CellText(2, 1), first);
    display->findChild<QTableWidget*>()->setFocus();
    press(Qt::Key_2);
    Pump();
    EXPECT_NE(main->CurrentScreenWindow(), display) << "the chart view opened";
}

// Sensor Data: a meter takes the focus and Return offers its item; the save window starts
// in the name box.
TEST_F(KeyboardTest, SensorDataByKeys) {
    testing::OpenLiveScreens(*main);
    main->Button(BarButton::SensorData)->click();
    Pump();
    auto* sensors = dynamic_cast<SensorData*>(main->CurrentScreenWindow());
    ASSERT_NE(sensors, nullptr);
    sensors->Meter(0)->setFocus();
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), sensors->Meter(1)) << "Tab goes from meter to meter";
    QString opened;
    QTimer::singleShot(50, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            opened = modal->objectName();
            modal->close();
        }
    });
    press(Qt::Key_Return);
    EXPECT_FALSE(opened.isEmpty()) << "the item list opened";
    sensors->SaveLayout([](QDialog& dialog) {
        dialog.show();
        Pump();
        EXPECT_EQ(QApplication::focusWidget(), dialog.findChild<QLineEdit*>("txtNewName"));
    });
}

// The controls of a window a user can press or type into that Tab, from its first one
// round the chain, never reaches; each by its object name.
QStringList unreachedByTab(QWidget& window) {
    QList<QWidget*> controls;
    for (QWidget* control : window.findChildren<QWidget*>())
        if (control->isVisibleTo(&window) && control->isEnabled() &&
            ((control->focusPolicy() & Qt::TabFocus) ||
             qobject_cast<QAbstractButton*>(control) != nullptr))
            controls << control;
    if (controls.isEmpty())
        return {"no control at all"};
    controls.front()->setFocus(Qt::TabFocusReason);
    Pump(10);
    // Only what Tab itself lands on counts: the control focused to start may be one that Tab
    // never comes back to.
    QSet<QWidget*> reached;
    for (int step = 0; step < 3 * controls.size() + 20; ++step) {
        press(Qt::Key_Tab);
        Pump(5);
        if (QWidget* focused = QApplication::focusWidget())
            reached.insert(focused);
    }
    QStringList missed;
    for (QWidget* control : controls)
        if (!reached.contains(control))
            missed << QString("%1 %2").arg(control->metaObject()->className(),
                                           control->objectName());
    return missed;
}

// The diagnosis screens in German, without a mouse: Tab reaches every control of the code
// details, the wiring diagram, the guided diagnosis and the procedures list, and each says
// what it does in the language in use.
class GermanKeyboardTest : public MainWindowTest {
protected:
    void SetUp() override {
        QSettings(config.path() + "/VKT/Tolvar Diagnostic System.ini", QSettings::IniFormat)
            .setValue("Language", "Deutsch");
        Start();
        RegisterScreens(*main);
        main->HandleCommStatus(7);
    }
    void Check(QWidget& window, const QString& what) {
        window.activateWindow();
        Pump();
        for (const QString& control : unreachedByTab(window))
            problems << what + ": Tab misses " + control;
        for (const QString& control : testing::UnnamedControls(window))
            problems << what + ": unnamed " + control;
    }
    void Faults() {
        main->Binding().OnNewFaults(
            static_cast<int16_t>(main->Model().FindItemByTag("ReadCurrent")->ReqID), 1000,
            "C1202/");
        main->Binding().ProcessEvents();
    }
    QStringList problems;
};

TEST_F(GermanKeyboardTest, TabReachesEveryControlOfTheDiagnosisScreens) {
    ASSERT_EQ(main->Translate("Close"), "Schließen") << "the tool runs in German";
    main->Button(BarButton::DTC)->click();
    Pump();
    auto* codes = dynamic_cast<TroubleCodesScreen*>(main->CurrentScreenWindow());
    ASSERT_NE(codes, nullptr);
    Faults();
    // The Info cell opens by keyboard as by a click.
    auto* grid = codes->findChild<QTableWidget*>("TcodesGrid");
    ASSERT_NE(grid, nullptr);
    grid->setFocus();
    grid->setCurrentCell(1, 6);
    press(Qt::Key_Return);
    Pump();
    auto* details = dynamic_cast<CodeDetailsScreen*>(main->CurrentScreenWindow());
    ASSERT_NE(details, nullptr);
    Check(*details, "code details");
    details->DiagramButton()->click();
    Pump();
    Check(*main->CurrentScreenWindow(), "wiring diagram");
    // The diagram takes the focus and its zoom keys.
    auto* diagram = main->CurrentScreenWindow()->findChild<DiagramView*>("picDiagram");
    ASSERT_NE(diagram, nullptr);
    EXPECT_TRUE(diagram->focusPolicy() & Qt::TabFocus);
    diagram->setFocus(Qt::TabFocusReason);
    const double fitted = diagram->Scale();
    press(Qt::Key_Plus);
    EXPECT_GT(diagram->Scale(), fitted);
    press(Qt::Key_0);
    EXPECT_DOUBLE_EQ(diagram->Scale(), fitted);
    main->CloseScreen(*main->CurrentScreenWindow());
    Pump();
    details->DiagnoseButton()->click();
    Pump();
    Faults();
    Check(*main->CurrentScreenWindow(), "diagnosis");
    auto* procs = new DiagProcsScreen(*main);
    main->ShowScreen(procs);
    Pump();
    Check(*procs, "procedures");
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
}

} // namespace
} // namespace tolvar
