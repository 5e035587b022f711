// SPDX-License-Identifier: GPL-3.0-or-later
// The trouble-code screen on the Weber-11 demo vehicle, fault lists fed through the
// binding as the comm server sends them.
#include "support/main_window_fixture.h"
#include "support/modal_answer.h"
#include "trouble_codes/trouble_codes.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <cmath>

namespace tolvar {
namespace {

using testing::MainWindowTest;
using testing::Pump;
using testing::ServerCall;

// Tests the trouble-code screen inside the main window, feeding it fault lists as the comm server
// writes them. Entries are separated by '/', with C or H before the digits for the current or
// historic list, and may carry an '@' time stamp and a '#' count. Faults sends one list on the
// ReadCurrent item, and each list replaces what was shown, so rows come and go with it; row 0 is
// the header. The freeze-frame view is driven by single data values instead, and
// VisteonFreezeFrameTest opens it on a vehicle whose controller reports Visteon hardware. The
// tests also cover row heights, clearing and the link.
class TroubleCodesTest : public MainWindowTest {
protected:
    void Open() {
        Start();
        OpenScreen();
    }
    // Kept apart from Open so a subclass can change options and the server between Start and
    // opening the screen.
    void OpenScreen() {
        main->SetScreenFactory(BarButton::DTC,
                               [](SystemContext& m) { return new TroubleCodesScreen(m); });
        main->HandleCommStatus(7);
        main->Button(BarButton::DTC)->click();
        Pump();
        screen = dynamic_cast<TroubleCodesScreen*>(main->CurrentScreenWindow());
        ASSERT_NE(screen, nullptr);
    }
    // One fault list from the server, as the comm server writes it.
    void Faults(const std::string& list) {
        // Every list arrives on the ReadCurrent item with stamp 1000, historic entries included.
        main->Binding().OnNewFaults(
            static_cast<int16_t>(main->Model().FindItemByTag("ReadCurrent")->ReqID), 1000, list);
        main->Binding().ProcessEvents();
    }
    std::vector<std::pair<QString, QString>> ShownRows() {
        std::vector<std::pair<QString, QString>> out;
        // Row 0 is the header, so reading starts at 1; column 0 is the code and column 3 is the
        // list it came from.
        for (int row = 1; row < screen->RowCount(); ++row)
            out.emplace_back(screen->CellText(row, 0), screen->CellText(row, 3));
        return out;
    }
    TroubleCodesScreen* screen = nullptr;
};

using Rows = std::vector<std::pair<QString, QString>>;

// The header row is h × headerFactor and every code row h × 2.25, h the height of "$$$" in
// the grid's font, whatever size the screen (and so the font) has.
void expectRowHeights(TroubleCodesScreen& screen, double headerFactor) {
    auto* grid = screen.findChild<QTableWidget*>("TcodesGrid");
    ASSERT_NE(grid, nullptr);
    // Two screen sizes, so the rule is checked at both font sizes.
    for (const QSize size : {QSize(800, 452), QSize(1000, 600)}) {
        screen.resize(size);
        Pump();
        // h is measured again after each resize. With h = 16, code rows are lround(36.0) = 36 and
        // a 1.25 header is lround(20.0) = 20.
        const int h = QFontMetrics(grid->font()).size(Qt::TextSingleLine, "$$$").height();
        EXPECT_EQ(grid->rowHeight(0), std::lround(h * headerFactor)) << size.width();
        for (int row = 1; row < grid->rowCount(); ++row)
            EXPECT_EQ(grid->rowHeight(row), std::lround(h * 2.25)) << row;
    }
}

TEST_F(TroubleCodesTest, RowsPerCodeAndItemComeAndGo) {
    Open();
    EXPECT_TRUE(main->Model().FindItemByTag("ReadCurrent")->Requested) << "AllTCodes started";
    // C1202 and H1202 give two rows for one code, one per list, and the shown code puts P before
    // the digits.
    Faults("C1202/H1202/H3501/");
    EXPECT_EQ(ShownRows(), (Rows{{"P1202", "Current Codes"},
                                 {"P1202", "Historic Codes"},
                                 {"P3501", "Historic Codes"}}));
    EXPECT_EQ(screen->CellText(1, 2), "Throttle position sensor voltage high");
    EXPECT_EQ(screen->CellText(1, 1), "12");
    // The picture cells are named for a screen reader by their column.
    auto* grid = screen->findChild<QTableWidget*>("TcodesGrid");
    QAccessibleTableInterface* table =
        QAccessible::queryAccessibleInterface(grid)->tableInterface();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->cellAt(1, 6)->text(QAccessible::Name), "Info");
    EXPECT_EQ(table->cellAt(1, 7)->text(QAccessible::Name), "Manual");

    Faults("C1202/H3501/");
    EXPECT_EQ(ShownRows(), (Rows{{"P1202", "Current Codes"}, {"P3501", "Historic Codes"}}))
        << "gone from the historic list only: its historic row goes";

    Faults("");
    ASSERT_EQ(screen->RowCount(), 2) << "the last code gone leaves the no-codes row";
    EXPECT_EQ(screen->CellText(1, 2), "No trouble codes were found.");
    EXPECT_EQ(screen->CellText(1, 0), "");

    Faults("C3501/");
    EXPECT_EQ(ShownRows(), (Rows{{"P3501", "Current Codes"}})) << "the no-codes row makes way";
}

TEST_F(TroubleCodesTest, TimeStampsAndCountsBelongToTheirOwnEntry) {
    Open();
    // The time stamp follows @ and the count follows #, each within one entry; the second entry
    // has neither and must not borrow them from the first.
    Faults("C1202 @ 12:30 # 4/C3501/");
    ASSERT_EQ(screen->RowCount(), 3);
    EXPECT_EQ(screen->CellText(1, 4), "12:30");
    EXPECT_EQ(screen->CellText(1, 5), "4");
    EXPECT_EQ(screen->CellText(2, 4), "") << "an entry without @ has no time stamp";
    EXPECT_EQ(screen->CellText(2, 5), "");

    // Here 1202 is the first entry's time stamp and C11202 is a different entry, so neither makes
    // a P1202 row; only P0117 shows.
    Faults("C0117 @ 1202 # 3/C11202/");
    EXPECT_EQ(ShownRows(), (Rows{{"P0117", "Current Codes"}}))
        << "a code's digits in another entry are not that code";
}

TEST_F(TroubleCodesTest, FreezeFrameCodeMarksItsRow) {
    Open();
    Faults("C1202/C3501/");
    RequestItem* fftc = main->Model().FindItemByTag("FFTC");
    ASSERT_TRUE(fftc->Requested);
    // FFTC is requested while the screen is open. Its value 0x3501 has the same hex digits as code
    // 3501, so row 2 (P3501) is marked and row 1 (P1202) is not.
    main->Binding().OnNewData(static_cast<int16_t>(fftc->ReqID), 2000, 0x3501);
    main->Binding().ProcessEvents();
    EXPECT_FALSE(screen->RowMarked(1));
    EXPECT_TRUE(screen->RowMarked(2));
}

TEST_F(TroubleCodesTest, FreezeFrameRowsFollowTheUnitsSwitch) {
    Open();
    // Metric is set before the freeze-frame view opens, and rows are addressed by the item's ID;
    // raw 120 then reads 80 °C.
    main->SetUnits("Metric");
    screen->ShowFreezeFrame();
    const RequestItem& coolant = *main->Model().FindItemByTag("CoolantTemp");
    ASSERT_TRUE(coolant.FreezeFrame);
    main->Binding().OnNewData(static_cast<int16_t>(coolant.ReqID), 1000, 120);
    main->Binding().ProcessEvents();
    EXPECT_EQ(screen->CellText(coolant.ID, 1), "80");
    EXPECT_EQ(screen->CellText(coolant.ID, 2), "°C");
    // Switching to English relabels the unit at once but drops the value until a new one comes in.
    main->SetUnits("English");
    EXPECT_EQ(screen->CellText(coolant.ID, 1), "---") << "no value in the old units";
    EXPECT_EQ(screen->CellText(coolant.ID, 2), "°F");
}

TEST_F(TroubleCodesTest, RowsAreTallerWhereTheHeaderNamesTheBlinkCode) {
    Open();
    Faults("C1202/H3501/");
    // On this vehicle the header names the blink code, which makes it as tall as the code rows,
    // 2.25 × h.
    expectRowHeights(*screen, 2.25);
}

TEST_F(TroubleCodesTest, DeleteAsksToClearOnlyWhileTheButtonIsEnabled) {
    Open();
    QString asked;
    // The Yes answer is queued before the key, and asked captures the question's text.
    testing::PressInNextModal("cmdYes", &asked);
    calls.clear();
    EXPECT_TRUE(screen->KeyHandler(Qt::Key_Delete, false));
    EXPECT_EQ(asked, "Clear all trouble codes?");
    // After Yes the clear request is sent, and the button stays disabled until the server answers.
    EXPECT_FALSE(screen->ClearButton()->isEnabled()) << "until the server answers";
    EXPECT_TRUE(screen->KeyHandler(Qt::Key_Delete, false)) << "handled, nothing asked";
    // OnFaultsCleared(true) is the answer. The modal that follows is closed by CloseNextModal
    // while ProcessEvents delivers the answer.
    main->Binding().OnFaultsCleared(true);
    testing::CloseNextModal();
    main->Binding().ProcessEvents();
    EXPECT_TRUE(screen->ClearButton()->isEnabled());
    // Keys other than Delete are not handled by the screen, so A returns false.
    EXPECT_FALSE(screen->KeyHandler(Qt::Key_A, false));
}

// Without a link the codes cannot be cleared; with the link back the button returns.
TEST_F(TroubleCodesTest, NoClearingWhileTheLinkIsDown) {
    Open();
    ASSERT_TRUE(screen->ClearButton()->isEnabled());
    main->HandleCommStatus(3); // the cable is pulled
    EXPECT_FALSE(screen->ClearButton()->isEnabled());
    calls.clear();
    // Delete is still consumed, but with the button disabled no question is shown and no server
    // call is made.
    EXPECT_TRUE(screen->KeyHandler(Qt::Key_Delete, false)) << "handled, nothing asked";
    EXPECT_TRUE(calls.empty());
    main->HandleCommStatus(7);
    EXPECT_TRUE(screen->ClearButton()->isEnabled());
}

// Clearing cannot be undone: Return, the key a technician presses without reading, answers
// No.
TEST_F(TroubleCodesTest, ReturnOnTheClearQuestionKeepsTheCodes) {
    Open();
    QString focused;
    // The timer fires while the question's modal loop runs. It records which button has focus and
    // sends Return to the box.
    QTimer::singleShot(50, [&focused] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            focused = box->focusWidget() ? box->focusWidget()->objectName() : QString();
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(box, &enter);
        }
    });
    EXPECT_TRUE(screen->KeyHandler(Qt::Key_Delete, false));
    EXPECT_EQ(focused, "cmdNo");
    EXPECT_TRUE(screen->ClearButton()->isEnabled()) << "not cleared: nothing to wait for";
}

// The Visteon generator keeps a freeze frame: its caption names the stored code, and each
// stored value goes into its own row.
class VisteonFreezeFrameTest : public TroubleCodesTest {
protected:
    void OpenFreezeFrame() {
        // Vehicle 7 is chosen before Start. The controller strings are set on the server after
        // Start but before the screen opens, so they are in place when it decides on the BtnFF
        // button.
        options.vehicle = 7;
        Start();
        server->hardware = "Visteon Controller";
        server->software = "PVM-100 (10 04 00 23)";
        main->SetUnits("Metric");
        // ASSERT_NO_FATAL_FAILURE stops here when a fatal assertion fails inside OpenScreen,
        // because that assertion only returns from OpenScreen.
        ASSERT_NO_FATAL_FAILURE(OpenScreen());
        auto* freezeFrame = screen->findChild<QPushButton*>("BtnFF");
        ASSERT_FALSE(freezeFrame->isHidden()) << "shown for a Visteon controller only";
        freezeFrame->click();
        // The freeze-frame view has three columns: item name, value and units.
        ASSERT_EQ(screen->ColumnCount(), 3);
    }
    void Sent(const char* tag, int32_t raw) {
        // Takes the same path as a live value: the tag's ReqID, stamp 1000, then processing.
        main->Binding().OnNewData(static_cast<int16_t>(main->Model().FindItemByTag(tag)->ReqID),
                                  1000, raw);
        main->Binding().ProcessEvents();
    }
};

TEST_F(VisteonFreezeFrameTest, WithoutBlinkCodesTheHeaderIsOneLineAndAHalf) {
    OpenFreezeFrame();
    screen->findChild<QPushButton*>("BtnTC")->click();
    Faults("C0217 @1204.3 h#1/");
    // Without the blink-code header the header row is 1.25 × h, while code rows stay at 2.25 × h.
    expectRowHeights(*screen, 1.25);
}

TEST_F(VisteonFreezeFrameTest, TheCaptionNamesTheStoredCodeOrSaysTheVehicleLacksIt) {
    OpenFreezeFrame();
    EXPECT_EQ(screen->FreezeFrameCode(), "") << "no caption before the code is read";
    const struct {
        int32_t raw;
        const char* caption;
    } cases[] = {
        {0x0217, "P0217 - Engine over temperature"},
        {0x0562, "P0562 - System voltage low"},
        {0x1202, "The freeze frame was stored for a code this vehicle does not list."},
    };
    // A raw value's hex digits are the code's digits, so 0x0217 is P0217; 1202 is not listed for
    // this vehicle, and the caption says so.
    for (const auto& c : cases) {
        Sent("FFTC", c.raw);
        EXPECT_EQ(screen->FreezeFrameCode(), c.caption) << c.raw;
    }
}

TEST_F(VisteonFreezeFrameTest, EachStoredValueGoesIntoItsOwnRow) {
    OpenFreezeFrame();
    ItemModel& model = main->Model();
    int rows = 0;
    // Each freeze-frame item has a row at its own ID, named by its translated tag and showing ---
    // until a value comes.
    for (const RequestItem& item : *model.Items)
        if (item.FreezeFrame) {
            ++rows;
            EXPECT_EQ(screen->CellText(item.ID, 0),
                      main->Translate(QString::fromStdString(item.tag)));
            EXPECT_EQ(screen->CellText(item.ID, 1), "---") << item.tag;
        }
    EXPECT_EQ(screen->RowCount(), rows + 1) << "a row per freeze-frame item under the header";
    EXPECT_EQ(screen->CellText(0, 0), "Data Item");

    // In Metric, 136 shows as 13.6 V and 158 as 118 °C. EngineSpeed is not a frame item, so 3600
    // must appear in no row.
    Sent("FFBattery", 136);
    Sent("FFCoolantTemp", 158);
    Sent("EngineSpeed", 3600); // live, not part of the frame
    const int battery = model.FindItemByTag("FFBattery")->ID;
    const int coolant = model.FindItemByTag("FFCoolantTemp")->ID;
    EXPECT_EQ(screen->CellText(battery, 1), "13.6");
    EXPECT_EQ(screen->CellText(battery, 2), "V");
    EXPECT_EQ(screen->CellText(coolant, 1), "118");
    EXPECT_EQ(screen->CellText(coolant, 2), "°C");
    for (int row = 1; row < screen->RowCount(); ++row)
        EXPECT_NE(screen->CellText(row, 1), "3600") << "row " << row;
}

} // namespace
} // namespace tolvar
