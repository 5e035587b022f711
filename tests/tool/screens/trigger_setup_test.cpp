// The snapshot trigger setup on the Weber-11 demo vehicle (US units).
#include "data_display/data_display.h"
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
using testing::pump;

class TriggerSetupTest : public MainWindowTest {
protected:
    TriggerSetupScreen* open() {
        main->HandleCommStatus(7);
        main->button(BarButton::Snapshot)->click();
        pump();
        return dynamic_cast<TriggerSetupScreen*>(main->currentScreenWindow());
    }
    void SetUp() override {
        start();
        main->SetScreenFactory(BarButton::Snapshot,
                               [](SystemContext& m) { return new TriggerSetupScreen(m); });
        main->SetScreenFactory(BarButton::Data,
                               [](SystemContext& m) { return new DataDisplay(m); });
    }
    int rowOf(QListWidget* list, const QString& text) {
        const auto found = list->findItems(text, Qt::MatchExactly);
        return found.isEmpty() ? -1 : list->row(found.front());
    }
};

TEST_F(TriggerSetupTest, ADataItemTriggerInTheUnitsShownArmsTheDataDisplay) {
    TriggerSetupScreen* screen = open();
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(screen->armButton()->isEnabled()) << "nothing chosen yet";
    screen->ChooseDataTrigger();
    screen->itemList()->setCurrentRow(rowOf(screen->itemList(), "Coolant Temperature"));
    // -40 to 140 degrees C is -40 to 284 degrees F: the sign survives the conversion.
    EXPECT_EQ(screen->rangeMinLabel()->text(), "Min: -40");
    EXPECT_EQ(screen->rangeMaxLabel()->text(), "Max: 284");
    screen->operatorList()->setCurrentRow(2); // Less Than
    const std::pair<const char*, bool> typed[] = {{"-40", true}, {"-41", false}, {"-", false},
                                                  {".", false},  {"", false},    {"284", true}};
    for (const auto& [text, arms] : typed) {
        screen->valueBox()->setText(text);
        screen->TypeValue(text);
        EXPECT_EQ(screen->armButton()->isEnabled(), arms) << text;
    }
    screen->valueBox()->setText("28x");
    screen->TypeValue("28x");
    EXPECT_EQ(screen->valueBox()->text(), "284") << "a letter is taken back";
    screen->valueBox()->setText("-10");
    screen->TypeValue("-10");
    screen->armButton()->click();
    pump();
    const TriggerDefinition& trigger = main->binding().Trigger().TriggerSetup;
    EXPECT_TRUE(trigger.defined);
    EXPECT_EQ(trigger.kind, 0);
    EXPECT_EQ(trigger.item, main->model().FindItemByTag("CoolantTemp")->ReqID);
    EXPECT_EQ(trigger.comparison, 2);
    EXPECT_DOUBLE_EQ(trigger.value, -10);
    EXPECT_TRUE(main->binding().Trigger().TriggerArmed);
    auto* display = dynamic_cast<DataDisplay*>(main->currentScreenWindow());
    ASSERT_NE(display, nullptr) << "arming opens the Data Display";
    EXPECT_TRUE(display->triggeringBox()->isChecked());

    // Reopened, the screen shows the trigger as it was set up.
    screen = open();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->itemList()->currentItem()->text(), "Coolant Temperature");
    EXPECT_EQ(screen->operatorList()->currentRow(), 2);
    EXPECT_EQ(screen->valueBox()->text(), "-10");
}

TEST_F(TriggerSetupTest, AnyTroubleCodeAndClearing) {
    TriggerSetupScreen* screen = open();
    ASSERT_NE(screen, nullptr);
    screen->ChooseCodeTrigger();
    EXPECT_EQ(screen->itemList()->item(0)->text(), "Any Trouble Code");
    EXPECT_GT(screen->itemList()->count(), 1);
    screen->itemList()->setCurrentRow(0);
    EXPECT_TRUE(screen->armButton()->isEnabled());
    screen->Arm();
    pump();
    const TriggerDefinition& trigger = main->binding().Trigger().TriggerSetup;
    EXPECT_EQ(trigger.kind, 1);
    EXPECT_DOUBLE_EQ(trigger.value, -1);
    EXPECT_EQ(trigger.item, main->model().FindItemByTag("TCTrigger")->ReqID);

    screen = open();
    ASSERT_NE(screen, nullptr);
    screen->ClearTrigger();
    EXPECT_FALSE(trigger.defined);
    EXPECT_FALSE(main->binding().Trigger().TriggerArmed);
    EXPECT_FALSE(screen->armButton()->isEnabled());
}

} // namespace
} // namespace tolvar
