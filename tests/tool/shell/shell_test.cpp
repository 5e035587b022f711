// SPDX-License-Identifier: GPL-3.0-or-later
// The shell windows' rules on fixture data: the vehicle menu and the special tests menu.
#include "display/menu_list.h"
#include "display/resizer.h"
#include "display/text_meter.h"
#include "windows/util_menu.h"
#include "windows/vehicle_menu.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace tolvar {
namespace {

// Brand 100 has one model (110) with two vehicles; brand 200 has a single vehicle; brand
// 300 is hidden; 400 holds only hidden rows; 500 has two rows of the same tag.
const char* const kTree = R"sql(
CREATE TABLE "English US" (Tag TEXT, Text TEXT);
INSERT INTO "English US" VALUES ('Choose Vehicle', 'Choose Vehicle'), ('Utilities', 'Tests'),
  ('BaseTimeTitle', 'Base Timing'), ('TPSAutoLearn', 'TPS Auto-Learn'),
  ('DiagTPSInitTitle', 'TPS Init'), ('Reflash', 'Reflash'), ('Diag Procs', 'Procedures'),
  ('Close', 'Close');
CREATE TABLE Tree (VehicleID INTEGER, Parent INTEGER, Tag TEXT, Access INTEGER);
INSERT INTO Tree VALUES
  (100, 0, 'Tolvar', 1), (200, 0, 'Norvane', 1), (300, 0, 'Hidden', 0), (400, 0, 'Empty', 1),
  (500, 0, 'Twins', 1),
  (110, 100, 'TS', 1), (1, 110, 'TS 125', 1), (2, 110, 'TS 150', 1),
  (3, 200, 'NK 250', 1),
  (4, 400, 'Secret', 0),
  (5, 500, 'Same', 1), (6, 500, 'Same', 1);
)sql";

// Tests the shell's menus on a database loaded from kTree. Vehicle menus walk the Tree table level
// by level and leave out rows whose Access is 0, and SpecialTestEntries turns a set of conditions
// into the keys of the special-tests menu. Walk drives WalkVehicleTree with a callback that sees
// each menu shown, records its entry count and picks the next text, or the quit entry 0 when none
// is left. The walk returns the chosen VehicleID, or 0 for none. The text meter and the resizer
// are checked on their own widgets.
class Shell : public ::testing::Test {
protected:
    Shell() {
        DiagLoader::Load(DiagLoader::BuildImage({kTree}), db, true);
        texts = TextTable(db, "English US");
    }
    // Walks the tree choosing the given texts in turn; records the titles of shown levels.
    int32_t Walk(std::vector<QString> choices) {
        return WalkVehicleTree(db, texts, false, [&](VehicleMenu& menu) {
            shown.push_back(menu.List().Count());
            if (choices.empty()) {
                // Position 0 with CmdQuit closes the menu without a choice.
                menu.EntryChosen(0, "CmdQuit");
                return;
            }
            const QString text = choices.front();
            choices.erase(choices.begin());
            // Every entry whose text matches is chosen, so two rows with the same text are both
            // passed to EntryChosen.
            for (int p = 1; p <= menu.List().Count(); ++p)
                if (menu.List().ItemText(p) == text)
                    menu.EntryChosen(p, text);
        });
    }
    DiagDatabase db;
    TextTable texts;
    std::vector<int> shown;
};

TEST_F(Shell, VehicleMenuWalksDownAndPassesSingleEntriesThrough) {
    // Tolvar's single model TS is passed through, so the walk goes from the top level straight to
    // TS's two vehicles and picks TS 150, VehicleID 2.
    EXPECT_EQ(Walk({"Tolvar", "TS 150"}), 2);
    // The top level (4 offered: hidden brand left out), then TS's two vehicles: the brand's
    // single model was passed through without a window.
    EXPECT_EQ(shown, (std::vector<int>{4, 2}));

    shown.clear();
    EXPECT_EQ(Walk({"Norvane"}), 3) << "a brand with a single vehicle selects it at once";
    EXPECT_EQ(shown, (std::vector<int>{4}));
}

TEST_F(Shell, VehicleMenuEdgeCases) {
    shown.clear();
    // Empty's only child has Access 0, so its menu opens with no entries, and the walk then quits
    // with 0.
    EXPECT_EQ(Walk({"Empty"}), 0) << "a level of hidden rows shows an empty menu";
    EXPECT_EQ(shown, (std::vector<int>{4, 0}));

    shown.clear();
    EXPECT_EQ(Walk({}), 0) << "closing without a choice selects nothing";

    EXPECT_EQ(Walk({"Twins", "Same"}), 5) << "the first row of a tag wins";

    // VehicleID 1 has no child rows, so ShowChildren returns false and nothing is chosen.
    VehicleMenu leaf(db, texts, true);
    EXPECT_FALSE(leaf.ShowChildren(1)) << "a level without rows shows nothing";
    EXPECT_EQ(leaf.Result(), VehicleMenu::Outcome::Nothing);
    VehicleMenu top(db, texts, false);
    ASSERT_TRUE(top.ShowChildren(0));
    EXPECT_EQ(top.accessibleName(), "Choose Vehicle") << "the menu's window by its title";
    // The close entry shows only "✕" and is read out by what it does.
    auto* entries = top.findChild<QListWidget*>();
    ASSERT_NE(entries, nullptr);
    EXPECT_EQ(entries->item(entries->count() - 1)->data(Qt::AccessibleTextRole).toString(),
              "Close");
    // Position 3 at the top level is Empty's row, but the text does not match, so the choice is
    // ignored.
    top.EntryChosen(3, "No such entry");
    EXPECT_EQ(top.Result(), VehicleMenu::Outcome::Nothing) << "an unknown text does nothing";
}

// Conditions built field by field: GCC 12 at -O3 misreads an aggregate list of them as
// uninitialised.
SpecialTestConditions conditionsOf(int32_t vector, bool commOk, const char* software, bool chart,
                                   bool reflash) {
    SpecialTestConditions made;
    made.stVector = vector;
    made.commOk = commOk;
    made.idSoftware = software;
    made.tpsInitChart = chart;
    made.reflashFile = reflash;
    return made;
}

TEST_F(Shell, SpecialTestsFollowTheBitsAndConditions) {
    struct Case {
        SpecialTestConditions conditions;
        std::vector<std::string> keys;
    };
    // The second case differs from the first only in commOk, which drops Base Timing and TPS
    // Auto-Learn. With vector 0, nothing is offered whatever the other conditions are.
    const std::vector<Case> cases = {
        {conditionsOf(0x80000 | 512 | 32 | 4 | 2, true, "MSE1.1 x", true, true),
         {"BaseTimeTitle", "TPSAutoLearn", "DiagTPSInitTitle", "Reflash", "Diag Procs"}},
        {conditionsOf(0x80000 | 512 | 32 | 4 | 2, false, "MSE1.1 x", true, true),
         {"DiagTPSInitTitle", "Reflash", "Diag Procs"}},
        {conditionsOf(512 | 2, true, "MSE1.0", false, false), {"BaseTimeTitle"}},
        {conditionsOf(4, true, "", false, false), {}},
        {conditionsOf(0, true, "MSE1.1", true, true), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SpecialTestEntries(c.conditions), c.keys);

    // The first case gives five entries. KeyQuit at 0 keeps the menu open, and Reflash, the fourth
    // key, sits at position 4.
    SpecialTestsMenu menu(texts, cases[0].conditions);
    EXPECT_EQ(menu.List().Count(), 5);
    menu.EntryChosen(0, "KeyQuit");
    EXPECT_TRUE(menu.ChosenKey().empty()) << "KeyQuit leaves the menu open";
    menu.EntryChosen(4, "Reflash");
    EXPECT_EQ(menu.ChosenKey(), "Reflash");
}

TEST(TextMeter, ShowsAValueLargeAndReportsClicks) {
    TextMeter meter(nullptr, 60);
    EXPECT_EQ(meter.ValueText(), "---") << "no value yet";
    meter.SetCaptionText("Engine Speed");
    meter.SetValueText("1450");
    meter.SetUnitsText("rpm");
    EXPECT_EQ(meter.UnitsText(), "rpm");
    int clicks = 0;
    QObject::connect(&meter, &TextMeter::Clicked, [&clicks] { ++clicks; });
    meter.show();
    // A left-button release inside the shown meter counts as one click.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&meter, &release);
    EXPECT_EQ(clicks, 1);
}

TEST(Resizer, TellsTheScreenInOrderAndScalesFonts) {
    QWidget screen;
    auto* layout = new QVBoxLayout(&screen);
    auto* label = new QLabel("1234 rpm", &screen);
    QFont font = label->font();
    font.setPointSizeF(20);
    label->setFont(font);
    layout->addWidget(label);
    std::vector<std::string> told;
    // The three callbacks record their names in order of calling, and 400 × 300 is the design
    // size.
    Resizer resizer(screen, QSize(400, 300),
                    {[&] { told.push_back("initialise"); }, [&] { told.push_back("initialised"); },
                     [&] { told.push_back("resized"); }});
    resizer.SetResizeFonts(true);
    resizer.SetMaxFontSize(30);
    screen.resize(400, 300);
    screen.show();
    // Showing at the design size runs only initialise and initialised, and the font keeps its 20
    // points.
    EXPECT_EQ(told, (std::vector<std::string>{"initialise", "initialised"}));
    EXPECT_DOUBLE_EQ(label->font().pointSizeF(), 20);
    screen.resize(800, 600);
    QApplication::processEvents();
    EXPECT_EQ(told.back(), "resized");
    // At 800 × 600 both sides double, so 20 points would become 40, but SetMaxFontSize caps it at
    // 30.
    EXPECT_DOUBLE_EQ(label->font().pointSizeF(), 30) << "twice the size, capped at 30 points";
    screen.resize(200, 600);
    QApplication::processEvents();
    // At 200 × 600 the width halves while the height doubles, and the width's factor of 0.5
    // decides.
    EXPECT_LT(label->font().pointSizeF(), 12) << "the narrower side decides";
}

} // namespace
} // namespace tolvar
