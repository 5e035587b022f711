// SPDX-License-Identifier: GPL-3.0-or-later
// The trouble-code screen on the Weber-11 demo vehicle, fault lists fed through the
// binding as the comm server sends them.
#include "support/main_window_fixture.h"
#include "support/modal_answer.h"
#include "trouble_codes/trouble_codes.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace tolvar {
namespace {

using testing::MainWindowTest;
using testing::Pump;
using testing::ServerCall;

class TroubleCodesTest : public MainWindowTest {
protected:
    void Open() {
        Start();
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
        main->Binding().OnNewFaults(
            static_cast<int16_t>(main->Model().FindItemByTag("ReadCurrent")->ReqID), 1000, list);
        main->Binding().ProcessEvents();
    }
    std::vector<std::pair<QString, QString>> ShownRows() {
        std::vector<std::pair<QString, QString>> out;
        for (int row = 1; row < screen->RowCount(); ++row)
            out.emplace_back(screen->CellText(row, 0), screen->CellText(row, 3));
        return out;
    }
    TroubleCodesScreen* screen = nullptr;
};

using Rows = std::vector<std::pair<QString, QString>>;

TEST_F(TroubleCodesTest, RowsPerCodeAndItemComeAndGo) {
    Open();
    EXPECT_TRUE(main->Model().FindItemByTag("ReadCurrent")->Requested) << "AllTCodes started";
    Faults("C1202/H1202/H3501/");
    EXPECT_EQ(ShownRows(), (Rows{{"P1202", "Current Codes"},
                                 {"P1202", "Historic Codes"},
                                 {"P3501", "Historic Codes"}}));
    EXPECT_EQ(screen->CellText(1, 2), "Throttle position sensor voltage high");
    EXPECT_EQ(screen->CellText(1, 1), "12");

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
    Faults("C1202 @ 12:30 # 4/C3501/");
    ASSERT_EQ(screen->RowCount(), 3);
    EXPECT_EQ(screen->CellText(1, 4), "12:30");
    EXPECT_EQ(screen->CellText(1, 5), "4");
    EXPECT_EQ(screen->CellText(2, 4), "") << "an entry without @ has no time stamp";
    EXPECT_EQ(screen->CellText(2, 5), "");

    Faults("C0117 @ 1202 # 3/C11202/");
    EXPECT_EQ(ShownRows(), (Rows{{"P0117", "Current Codes"}}))
        << "a code's digits in another entry are not that code";
}

TEST_F(TroubleCodesTest, FreezeFrameCodeMarksItsRow) {
    Open();
    Faults("C1202/C3501/");
    RequestItem* fftc = main->Model().FindItemByTag("FFTC");
    ASSERT_TRUE(fftc->Requested);
    main->Binding().OnNewData(static_cast<int16_t>(fftc->ReqID), 2000, 0x3501);
    main->Binding().ProcessEvents();
    EXPECT_FALSE(screen->RowMarked(1));
    EXPECT_TRUE(screen->RowMarked(2));
}

TEST_F(TroubleCodesTest, FreezeFrameRowsFollowTheUnitsSwitch) {
    Open();
    main->SetUnits("Metric");
    screen->ShowFreezeFrame();
    const RequestItem& coolant = *main->Model().FindItemByTag("CoolantTemp");
    ASSERT_TRUE(coolant.FreezeFrame);
    main->Binding().OnNewData(static_cast<int16_t>(coolant.ReqID), 1000, 120);
    main->Binding().ProcessEvents();
    EXPECT_EQ(screen->CellText(coolant.ID, 1), "80");
    EXPECT_EQ(screen->CellText(coolant.ID, 2), "°C");
    main->SetUnits("English");
    EXPECT_EQ(screen->CellText(coolant.ID, 1), "---") << "no value in the old units";
    EXPECT_EQ(screen->CellText(coolant.ID, 2), "°F");
}

TEST_F(TroubleCodesTest, DeleteAsksToClearOnlyWhileTheButtonIsEnabled) {
    Open();
    QString asked;
    testing::PressInNextModal("cmdYes", &asked);
    calls.clear();
    EXPECT_TRUE(screen->KeyHandler(Qt::Key_Delete, false));
    EXPECT_EQ(asked, "Clear all trouble codes?");
    EXPECT_FALSE(screen->ClearButton()->isEnabled()) << "until the server answers";
    EXPECT_TRUE(screen->KeyHandler(Qt::Key_Delete, false)) << "handled, nothing asked";
    main->Binding().OnFaultsCleared(true);
    testing::CloseNextModal();
    main->Binding().ProcessEvents();
    EXPECT_TRUE(screen->ClearButton()->isEnabled());
    EXPECT_FALSE(screen->KeyHandler(Qt::Key_A, false));
}

// Without a link the codes cannot be cleared; with the link back the button returns.
TEST_F(TroubleCodesTest, NoClearingWhileTheLinkIsDown) {
    Open();
    ASSERT_TRUE(screen->ClearButton()->isEnabled());
    main->HandleCommStatus(3); // the cable is pulled
    EXPECT_FALSE(screen->ClearButton()->isEnabled());
    calls.clear();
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

} // namespace
} // namespace tolvar
