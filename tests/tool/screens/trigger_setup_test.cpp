// SPDX-License-Identifier: GPL-3.0-or-later
// The snapshot trigger setup on the Weber-11 demo vehicle (US units).
#include "data_display/data_display.h"
#include "sensor_data/sensor_data.h"
#include "support/main_window_fixture.h"
#include "trigger_setup/trigger_setup.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace tolvar {
namespace {

using testing::MainWindowTest;
using testing::Pump;

// Exercises the snapshot trigger setup screen inside the main window. SetUp starts the tool and
// registers the factories for the trigger, Data Display and Sensor Data screens. Open sets link
// status 7, clicks the Snapshot button and returns null if some other window comes up. The screen
// writes its choice into the binding's TriggerSetup (defined, kind, item, comparison, value) and
// into TriggerArmed; the Data Display's triggering box mirrors these, and they outlive moving
// between screens. The tests cover a data-item trigger with range checks in US units, an armed
// trigger passing through Sensor Data, and the any-code trigger with clearing.
class TriggerSetupTest : public MainWindowTest {
protected:
    TriggerSetupScreen* Open() {
        main->HandleCommStatus(7);
        main->Button(BarButton::Snapshot)->click();
        Pump();
        return dynamic_cast<TriggerSetupScreen*>(main->CurrentScreenWindow());
    }
    void SetUp() override {
        Start();
        main->SetScreenFactory(BarButton::Snapshot,
                               [](SystemContext& m) { return new TriggerSetupScreen(m); });
        main->SetScreenFactory(BarButton::Data,
                               [](SystemContext& m) { return new DataDisplay(m); });
        main->SetScreenFactory(BarButton::SensorData,
                               [](SystemContext& m) { return new SensorData(m); });
    }
    int RowOf(QListWidget* list, const QString& text) {
        // Exact match only; the row is -1 when no entry has that text.
        const auto found = list->findItems(text, Qt::MatchExactly);
        return found.isEmpty() ? -1 : list->row(found.front());
    }
};

TEST_F(TriggerSetupTest, ADataItemTriggerInTheUnitsShownArmsTheDataDisplay) {
    TriggerSetupScreen* screen = Open();
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(screen->ArmButton()->isEnabled()) << "nothing chosen yet";
    screen->ChooseDataTrigger();
    screen->ItemList()->setCurrentRow(RowOf(screen->ItemList(), "Coolant Temperature"));
    // -40 to 140 degrees C is -40 to 284 degrees F: the sign survives the conversion.
    EXPECT_EQ(screen->RangeMinLabel()->text(), "Min: -40");
    // 140 °C is 140 × 9/5 + 32 = 284 °F, while -40 reads the same in both scales.
    EXPECT_EQ(screen->RangeMaxLabel()->text(), "Max: 284");
    screen->OperatorList()->setCurrentRow(2); // Less Than
    // With Less Than chosen, each text is checked against the range shown. -40 and 284 sit on its
    // ends and arm, -41 is below it, and a lone sign, a lone point or nothing is not a number.
    const std::pair<const char*, bool> typed[] = {{"-40", true}, {"-41", false}, {"-", false},
                                                  {".", false},  {"", false},    {"284", true}};
    for (const auto& [text, arms] : typed) {
        // setText fills the box, and TypeValue then runs the screen's check on it as typing would.
        screen->ValueBox()->setText(text);
        screen->TypeValue(text);
        EXPECT_EQ(screen->ArmButton()->isEnabled(), arms) << text;
    }
    // 28x is refused, and the box goes back to the last accepted text, 284.
    screen->ValueBox()->setText("28x");
    screen->TypeValue("28x");
    EXPECT_EQ(screen->ValueBox()->text(), "284") << "a letter is taken back";
    screen->ValueBox()->setText("-10");
    screen->TypeValue("-10");
    // Arming stores kind 0 on the item's ReqID, comparison 2 for the Less Than row and the value
    // -10 as typed, then switches to the Data Display.
    screen->ArmButton()->click();
    Pump();
    // A reference into the binding, so later reads see its current state.
    const TriggerDefinition& trigger = main->Binding().Trigger().TriggerSetup;
    EXPECT_TRUE(trigger.defined);
    EXPECT_EQ(trigger.kind, 0);
    EXPECT_EQ(trigger.item, main->Model().FindItemByTag("CoolantTemp")->ReqID);
    EXPECT_EQ(trigger.comparison, 2);
    EXPECT_DOUBLE_EQ(trigger.value, -10);
    EXPECT_TRUE(main->Binding().Trigger().TriggerArmed);
    auto* display = dynamic_cast<DataDisplay*>(main->CurrentScreenWindow());
    ASSERT_NE(display, nullptr) << "arming opens the Data Display";
    EXPECT_TRUE(display->TriggeringBox()->isChecked());

    // Reopened, the screen shows the trigger as it was set up.
    screen = Open();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->ItemList()->currentItem()->text(), "Coolant Temperature");
    EXPECT_EQ(screen->OperatorList()->currentRow(), 2);
    EXPECT_EQ(screen->ValueBox()->text(), "-10");
}

// A trigger that has not fired stays armed on the way through Sensor Data.
TEST_F(TriggerSetupTest, AnArmedTriggerOutlivesSensorData) {
    TriggerSetupScreen* screen = Open();
    ASSERT_NE(screen, nullptr);
    screen->ChooseDataTrigger();
    screen->ItemList()->setCurrentRow(RowOf(screen->ItemList(), "Coolant Temperature"));
    screen->OperatorList()->setCurrentRow(2); // Less Than
    screen->ValueBox()->setText("-10");
    screen->TypeValue("-10");
    screen->ArmButton()->click();
    Pump();
    // The armed trigger passes through Sensor Data and back to the Data Display; it must stay
    // armed and shown as ON.
    main->Button(BarButton::SensorData)->click();
    Pump();
    ASSERT_NE(dynamic_cast<SensorData*>(main->CurrentScreenWindow()), nullptr);
    main->Button(BarButton::Data)->click();
    Pump();
    auto* display = dynamic_cast<DataDisplay*>(main->CurrentScreenWindow());
    ASSERT_NE(display, nullptr);
    EXPECT_TRUE(main->Binding().Trigger().TriggerArmed);
    EXPECT_TRUE(display->TriggeringBox()->isChecked());
    EXPECT_EQ(display->TriggeringBox()->text(), "ON");
}

TEST_F(TriggerSetupTest, AnyTroubleCodeAndClearing) {
    TriggerSetupScreen* screen = Open();
    ASSERT_NE(screen, nullptr);
    screen->ChooseCodeTrigger();
    // In code mode the list starts with Any Trouble Code, followed by more entries.
    EXPECT_EQ(screen->ItemList()->item(0)->text(), "Any Trouble Code");
    EXPECT_GT(screen->ItemList()->count(), 1);
    screen->ItemList()->setCurrentRow(0);
    EXPECT_TRUE(screen->ArmButton()->isEnabled());
    // Any Trouble Code is stored as kind 1 with value -1 on the TCTrigger item, not on a single
    // code.
    screen->Arm();
    Pump();
    const TriggerDefinition& trigger = main->Binding().Trigger().TriggerSetup;
    EXPECT_EQ(trigger.kind, 1);
    EXPECT_DOUBLE_EQ(trigger.value, -1);
    EXPECT_EQ(trigger.item, main->Model().FindItemByTag("TCTrigger")->ReqID);

    screen = Open();
    ASSERT_NE(screen, nullptr);
    // Clearing on the reopened screen undefines and disarms the trigger, seen through the same
    // reference, and leaves nothing to arm.
    screen->ClearTrigger();
    EXPECT_FALSE(trigger.defined);
    EXPECT_FALSE(main->Binding().Trigger().TriggerArmed);
    EXPECT_FALSE(screen->ArmButton()->isEnabled());
}

} // namespace
} // namespace tolvar
