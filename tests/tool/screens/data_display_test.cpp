// SPDX-License-Identifier: GPL-3.0-or-later
// The Data Display on the Weber-11 demo vehicle, values fed through the binding as the
// comm server would send them.
#include "data_display/data_display.h"
#include "display/menu_list.h"
#include "display/time_slider.h"
#include "live/sensor_meters.h"
#include "support/main_window_fixture.h"
#include "support/modal_answer.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

namespace tolvar {
namespace {

using testing::MainWindowTest;
using testing::Pump;
using testing::ServerCall;

class DataDisplayTest : public MainWindowTest {
protected:
    // Registers the Data screen factory before the link status and the button click, so the click
    // builds a DataDisplay; Pump lets the screen switch finish before CurrentScreenWindow is read.
    void Open() {
        Start();
        main->SetScreenFactory(BarButton::Data,
                               [](SystemContext& m) { return new DataDisplay(m); });
        // Status 7 is the one every test here opens the grid under; the lost-link test shows it
        // hides the banner and enables the trigger button.
        main->HandleCommStatus(7);
        main->Button(BarButton::Data)->click();
        Pump();
        display = dynamic_cast<DataDisplay*>(main->CurrentScreenWindow());
        ASSERT_NE(display, nullptr);
    }
    // ReqID is the index the binding takes in OnNewData and OnNewFaults, while ID is the item's
    // grid row, so Send addresses by ReqID and cell checks go by ID.
    int Position(const char* tag) { return main->Model().FindItemByTag(tag)->ReqID; }
    int RowOf(const char* tag) { return main->Model().FindItemByTag(tag)->ID; }
    // A value from the server at an absolute time stamp (ms), delivered at the next tick.
    void Send(const char* tag, int32_t stamp, int32_t raw) {
        // OnNewData only queues the value; ProcessEvents delivers it to the display, so every Send
        // is seen by the grid before the next expectation.
        main->Binding().OnNewData(static_cast<int16_t>(Position(tag)), stamp, raw);
        main->Binding().ProcessEvents();
    }
    // Answers the next message box by closing it, keeping its text.
    void CloseNextMessage() { testing::CloseNextModal(&message); }
    DataDisplay* display = nullptr;
    QString message;
};

// Row 0 is the header, so a full grid of kMaxRows rows shows only the first fourteen grid items
// even though more than fourteen are offered.
TEST_F(DataDisplayTest, DefaultGridShowsTheFirstFourteenGridItems) {
    Open();
    EXPECT_EQ(display->RowCount(), DataDisplay::kMaxRows);
    int offered = 0;
    // Counts the items that may be shown in the grid, leaving out those marked ManufOnly.
    for (const RequestItem& item : *main->Model().Items)
        offered += item.DataGrid && !item.ManufOnly;
    EXPECT_GT(offered, 14);
    EXPECT_EQ(display->CellText(1, 1), "Engine Speed");
    EXPECT_EQ(display->CellText(0, 1), "Data Item");
    // A requested item that is being read shows the GREENCHK icon in column 0.
    EXPECT_EQ(display->StatusIcon(1), "GREENCHK");
    EXPECT_TRUE(main->Model().FindItemByTag("EngineSpeed")->Requested);
    Send("EngineSpeed", 10'000, 1450);
    EXPECT_EQ(display->CellText(RowOf("EngineSpeed"), 2), "1450");
    // Raw 120 is 80 °C, shown as 80 × 9/5 + 32 = 176 °F.
    Send("CoolantTemp", 10'050, 120); // 80 °C, shown in US units
    EXPECT_EQ(display->CellText(RowOf("CoolantTemp"), 2), "176");
}

TEST_F(DataDisplayTest, RemovingARowRenumbersTheRowsBelow) {
    Open();
    // Row 2 holds CoolantTemp in the default grid, with AirTemp right below it.
    display->SelectRow(2);
    const int coolant = Position("CoolantTemp");
    const int air = Position("AirTemp");
    // Removing the row clears the item's InGrid flag, moves each row below it up by one and
    // rewrites each moved item's ID to its new row.
    display->RemoveItem();
    EXPECT_FALSE(main->Model().Item(coolant).InGrid);
    EXPECT_EQ(display->ItemIndexOfRow(2), air);
    EXPECT_EQ(main->Model().Item(air).ID, 2);
    // Raw 65 is 25 °C by the same 40-degree offset as the coolant values (120 is 80 °C), so the
    // cell shows 25 × 9/5 + 32 = 77 °F.
    Send("AirTemp", 10'000, 65);
    EXPECT_EQ(display->CellText(2, 2), "77") << "the value lands in the item's new row";
    // With the last row removed, the selection moves up to the row that is now last instead of
    // pointing past the end.
    display->SelectRow(display->RowCount() - 1);
    display->RemoveItem();
    EXPECT_EQ(display->SelectedRow(), display->RowCount() - 1) << "selection to the new last";
}

TEST_F(DataDisplayTest, PausedItemStaysPausedAcrossStopAndResume) {
    Open();
    const int row = RowOf("Battery");
    // Entering column 0 of a row toggles its item's pause: the icon turns to REDX and the item is
    // no longer requested.
    display->EnterCell(row, 0);
    EXPECT_EQ(display->StatusIcon(row), "REDX");
    // The pictures are read out by what they show.
    auto* grid = display->findChild<QTableWidget*>("DataGrid");
    ASSERT_NE(grid, nullptr);
    auto named = [grid](int r, int column) {
        return grid->item(r, column)->data(Qt::AccessibleTextRole).toString();
    };
    EXPECT_EQ(named(row, 0), "Paused");
    EXPECT_EQ(named(RowOf("EngineSpeed"), 0), "Read");
    EXPECT_EQ(named(row, 4), "Open as a meter");
    EXPECT_EQ(named(row, 5), "Open as a chart");
    EXPECT_FALSE(main->Model().FindItemByTag("Battery")->Requested);
    // A value is recorded first so that Mark has something to stop on; Stop then enables Resume.
    Send("EngineSpeed", 10'000, 1000);
    display->Mark();
    display->Stop();
    EXPECT_TRUE(display->ResumeButton()->isEnabled());
    // Resume rebuilds the requested items from the grid but leaves a paused item paused and
    // unrequested.
    display->Resume();
    EXPECT_FALSE(main->Model().FindItemByTag("Battery")->Requested);
    EXPECT_TRUE(main->Model().FindItemByTag("EngineSpeed")->Requested);
    EXPECT_EQ(display->StatusIcon(row), "REDX");
}

// Comparison 0 fires on a value equal to the threshold, 1 on a value above it and 2 on a value
// below it, each checked one step either side of 3000.
TEST_F(DataDisplayTest, DataItemTriggerComparisons) {
    Open();
    struct Case {
        int comparison;
        double threshold;
        int32_t raw; // engine speed in rpm
        bool fires;
    };
    const Case cases[] = {{0, 3000, 3000, true},  {0, 3000, 3001, false}, {1, 3000, 3001, true},
                          {1, 3000, 3000, false}, {2, 3000, 2999, true},  {2, 3000, 3000, false}};
    int32_t stamp = 10'000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comparison);
        // Each case starts live again after the previous case's Stop.
        display->Resume();
        Send("EngineSpeed", stamp, 1000); // something recorded before the trigger is armed
        SnapshotTrigger& live = main->Binding().Trigger();
        // The second field is 0 here for a data item and 1 in the trouble-code test; the third
        // names the watched item by its ReqID.
        live.TriggerSetup = {true, 0, static_cast<int16_t>(Position("EngineSpeed")), c.comparison,
                             c.threshold};
        live.TriggerArmed = true;
        // A firing trigger shows a message box, so it is answered before the value is sent.
        if (c.fires)
            CloseNextMessage();
        // Stamps rise by 100 ms per case so each value is newer than the one recorded just before.
        Send("EngineSpeed", stamp += 100, c.raw);
        // A fired trigger sets the mark, which enables Stop, and disarms the trigger; a value that
        // does not meet the comparison leaves it armed and Stop disabled.
        EXPECT_EQ(display->StopButton()->isEnabled(), c.fires) << "the mark is set";
        EXPECT_EQ(live.TriggerArmed, !c.fires);
        display->Stop();
    }
}

TEST_F(DataDisplayTest, TroubleCodeTriggerFiresOnAnyCode) {
    Open();
    SnapshotTrigger& state = main->Binding().Trigger();
    // Kind 1 watches the trouble-code item, with comparison 0 and threshold -1.
    state.TriggerSetup = {true, 1, static_cast<int16_t>(Position("TCTrigger")), 0, -1};
    Send("EngineSpeed", 10'000, 1000);
    display->TriggeringBox()->show();
    // Checking the triggering box arms the trigger and starts polling the TCTrigger item.
    display->TriggeringBox()->setChecked(true);
    EXPECT_TRUE(main->Model().FindItemByTag("TCTrigger")->Requested);
    // An H code alone is historic and does not fire, so no message box is answered before it.
    main->Binding().OnNewFaults(static_cast<int16_t>(Position("TCTrigger")), 10'100, "H3501/");
    main->Binding().ProcessEvents();
    EXPECT_FALSE(display->StopButton()->isEnabled()) << "a historic code does not fire";
    CloseNextMessage();
    // A list with a C code fires even when the historic code is listed too.
    main->Binding().OnNewFaults(static_cast<int16_t>(Position("TCTrigger")), 10'200,
                                "C1202/H3501/");
    main->Binding().ProcessEvents();
    EXPECT_TRUE(display->StopButton()->isEnabled()) << "the mark is set";
    EXPECT_FALSE(state.TriggerArmed);
    // The box is disabled once the trigger has fired, until the display is stopped.
    EXPECT_FALSE(display->TriggeringBox()->isEnabled());

    // Stopped and resumed with the box still checked: armed again, and the trigger item
    // is polled in the restored item list, so the next code fires again.
    display->Stop();
    // Resume with the box still checked arms the trigger again and requests the trigger item in
    // the restored list.
    display->Resume();
    EXPECT_TRUE(state.TriggerArmed);
    EXPECT_TRUE(main->Model().FindItemByTag("TCTrigger")->Requested);
    Send("EngineSpeed", 20'000, 1000);
    CloseNextMessage();
    main->Binding().OnNewFaults(static_cast<int16_t>(Position("TCTrigger")), 20'100, "C1202/");
    main->Binding().ProcessEvents();
    EXPECT_TRUE(display->StopButton()->isEnabled()) << "fired after the resume";
}

TEST_F(DataDisplayTest, StopsByItselfTenSecondsAfterTheMark) {
    Open();
    Send("EngineSpeed", 50'000, 1000);
    Send("EngineSpeed", 52'000, 1100);
    // The X key marks the display through the main window's key handling.
    EXPECT_TRUE(main->HandleKey(Qt::Key_X, false)) << "X marks the display";
    EXPECT_TRUE(display->StopButton()->isEnabled());
    // The mark lies 2001 ms after the first recorded value at 50 000, just past the 52 000 sample.
    EXPECT_EQ(main->Binding().Trigger().TriggerTime, 2001);
    // 61 900 is about 9.9 s after the mark at 52 001, so the display is still live.
    Send("EngineSpeed", 61'900, 1200);
    EXPECT_TRUE(display->StopButton()->isEnabled()) << "9.9 s after the mark: still live";
    // 62 100 is about 10.1 s after the mark, past 10 s, so the display stops by itself.
    Send("EngineSpeed", 62'100, 1300);
    EXPECT_FALSE(display->StopButton()->isEnabled()) << "stopped 10 s after the mark";
    EXPECT_TRUE(display->ResumeButton()->isEnabled());
    // Stopping turns off live data and releases each requested item.
    EXPECT_FALSE(main->Binding().LiveData());
    EXPECT_FALSE(main->Model().FindItemByTag("EngineSpeed")->Requested);
    // The period key resumes, requesting the items again and enabling the trigger button.
    EXPECT_TRUE(main->HandleKey(Qt::Key_Period, false)) << "full stop resumes";
    EXPECT_TRUE(main->Binding().LiveData());
    EXPECT_TRUE(main->Model().FindItemByTag("EngineSpeed")->Requested);
    EXPECT_TRUE(display->TriggerButton()->isEnabled());
}

// Replay times are seconds from the first recorded value at 100 000 ms, so 3.5 picks the 3 s
// sample and 2.9 the 0 s sample.
TEST_F(DataDisplayTest, ReplayShowsTheLastValueAtOrBeforeTheSlider) {
    Open();
    Send("EngineSpeed", 100'000, 1000); // t = 0 s
    Send("EngineSpeed", 103'000, 2000); // t = 3 s
    Send("CoolantTemp", 104'000, 100);  // t = 4 s: 60 °C = 140 °F
    // The trigger button sets the mark so that Stop has a recording to replay.
    display->TriggerButton()->click();
    display->Stop();
    display->Replay(3.5);
    EXPECT_EQ(display->CellText(RowOf("EngineSpeed"), 2), "2000");
    // Coolant's first value is at 4 s, after 3.5 s, so the cell shows --- instead of a later
    // value.
    EXPECT_EQ(display->CellText(RowOf("CoolantTemp"), 2), "---") << "nothing at or before";
    display->Replay(2.9);
    EXPECT_EQ(display->CellText(RowOf("EngineSpeed"), 2), "1000");
    display->Replay(4);
    EXPECT_EQ(display->CellText(RowOf("CoolantTemp"), 2), "140");
    // At 4300 s the latest engine speed is more than 4250 s old, so it is shown as ---.
    display->Replay(4300);
    EXPECT_EQ(display->CellText(RowOf("EngineSpeed"), 2), "---") << "older than 4250 s";
}

// A busy link over 90 s: 14 items, about 250 values a second, taken 54 at a tick. The
// ring wraps (each flag value is recorded for every flag of its byte); after the automatic
// stop it still holds the mark and the seconds before it, the slider's axis starts at its
// oldest entry, and every row replays a value from there to the end.
TEST_F(DataDisplayTest, TheStoppedAxisSpansWhatTheRingHolds) {
    Open();
    // Collects each row's item index so the loop can send to all fourteen rows in turn.
    std::vector<int> positions;
    for (int row = 1; row < display->RowCount(); ++row)
        positions.push_back(display->ItemIndexOfRow(row));
    ASSERT_EQ(positions.size(), 14u);
    int32_t stamp = 100'000;
    // Each tick sends 54 values 4 ms apart, 216 ms a tick or 250 a second; the loop ends as soon
    // as live data stops, at most 500 ticks or 108 s.
    for (int tick = 0; tick < 500 && main->Binding().LiveData(); ++tick) {
        for (int i = 0; i < 54; ++i, stamp += 4)
            main->Binding().OnNewData(static_cast<int16_t>(positions[i % 14]), stamp, 1);
        main->Binding().ProcessEvents();
        // Tick 400 is 400 × 216 = 86 400 ms in, so the automatic stop 10 s later falls near 96 s,
        // before the 500-tick bound.
        if (tick == 400)
            display->Mark();
    }
    ASSERT_TRUE(display->ResumeButton()->isEnabled()) << "stopped 10 s after the mark";
    const RecordBuffer& ring = main->Binding().Recording();
    ASSERT_TRUE(ring.Wrapped());
    const TimeSlider& slider = *display->Slider();
    // The entry at index Count is taken as the oldest one the wrapped ring still holds.
    const double oldest = ring.At(ring.Count()).TimeStamp / 1000.0;
    // The axis spans at most 30 s back from its end, and never starts before the oldest recorded
    // entry.
    EXPECT_DOUBLE_EQ(slider.AxisMinimum(), std::max(oldest, slider.AxisMaximum() - 30));
    EXPECT_LT(slider.AxisMinimum(), slider.Mark() - 5) << "the mark and seconds before it";
    // Replaying half a second after the axis start and at its end shows that every row still has a
    // value anywhere on the axis.
    for (const double at : {slider.AxisMinimum() + 0.5, slider.AxisMaximum()}) {
        display->Replay(at);
        for (int row = 1; row < display->RowCount(); ++row)
            EXPECT_NE(display->CellText(row, 2), "---") << "row " << row << " at " << at;
    }
}

// Switched to metric while stopped, the replay shows the recording in the new units.
TEST_F(DataDisplayTest, ReplayAfterAUnitsSwitchIsInTheNewUnits) {
    Open();
    // Raw 120 is 80 °C, which the US units show as 176 °F.
    Send("CoolantTemp", 10'000, 120); // 80 degrees C, shown as 176 degrees F
    display->TriggerButton()->click();
    display->Stop();
    // Replay at 0 s picks the one recorded coolant value.
    display->Replay(0);
    const int row = RowOf("CoolantTemp");
    EXPECT_EQ(display->CellText(row, 2), "176");
    // Switching units while stopped redraws the replayed values and unit column from the
    // recording, and switching back restores the US values.
    main->ToggleUnits();
    EXPECT_EQ(display->CellText(row, 3), QString::fromUtf8("°C"));
    EXPECT_EQ(display->CellText(row, 2), "80");
    main->ToggleUnits();
    EXPECT_EQ(display->CellText(row, 2), "176");
}

TEST_F(DataDisplayTest, ALostLinkBlanksTheGridUntilItIsBack) {
    Open();
    Send("EngineSpeed", 10'000, 1450);
    const int row = RowOf("EngineSpeed");
    // Status 8 shows the lost-link banner, blanks each value to ---, sets each icon to WAITING and
    // disables the trigger.
    main->HandleCommStatus(8); // the cable is pulled
    EXPECT_TRUE(display->LinkBanner()->isVisibleTo(display));
    EXPECT_EQ(display->LinkBanner()->text(), "Communications lost.");
    EXPECT_EQ(display->CellText(row, 2), "---");
    EXPECT_EQ(display->StatusIcon(row), "WAITING") << "no stale green tick";
    EXPECT_FALSE(display->TriggerButton()->isEnabled());
    // Either X is refused or it sets no mark; both keep Stop disabled.
    EXPECT_FALSE(main->HandleKey(Qt::Key_X, false) && display->StopButton()->isEnabled())
        << "no mark without a link";
    // Status 6 keeps the banner up with its text changed to Initializing...
    main->HandleCommStatus(6);
    EXPECT_EQ(display->LinkBanner()->text(), "Initializing...");
    // Back at status 7 the banner hides, the icons turn green again and new values are shown.
    main->HandleCommStatus(7);
    EXPECT_FALSE(display->LinkBanner()->isVisibleTo(display));
    EXPECT_EQ(display->StatusIcon(row), "GREENCHK");
    EXPECT_TRUE(display->TriggerButton()->isEnabled());
    Send("EngineSpeed", 12'000, 1500);
    EXPECT_EQ(display->CellText(row, 2), "1500");
}

TEST_F(DataDisplayTest, ANewVehicleStartsFromItsDefaultGrid) {
    Open();
    // Removes a row first so the grid differs from the default before the vehicle changes.
    display->SelectRow(2);
    display->RemoveItem();
    ASSERT_EQ(display->RowCount(), DataDisplay::kMaxRows - 1);
    // Leaves the Data screen before the vehicle is switched.
    main->ShowScreen(main->StartWindow());
    main->Memory().Of<SensorScreenState>().Meters[0] = 5;
    // Selecting another vehicle resets the sensor meters' items to -1, as well as the grid.
    main->Binding().SelectVehicle(3);
    EXPECT_EQ(main->Memory().Of<SensorScreenState>().Meters,
              (SensorMeters::MeterItems{-1, -1, -1, -1}))
        << "the meters' items go with the vehicle too";
    main->HandleCommStatus(7);
    main->Button(BarButton::Data)->click();
    Pump();
    // The Data screen is built again, and its grid is the new vehicle's default, full at kMaxRows
    // rows.
    display = dynamic_cast<DataDisplay*>(main->CurrentScreenWindow());
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->RowCount(), DataDisplay::kMaxRows);
    EXPECT_EQ(display->CellText(2, 1), "Coolant Temperature");
}

TEST_F(DataDisplayTest, KeysAndTheGridLimits) {
    Open();
    // Plus on a full grid is handled but shows a message box, which is answered beforehand with
    // its text kept.
    CloseNextMessage();
    EXPECT_TRUE(display->KeyHandler(Qt::Key_Plus, false));
    EXPECT_EQ(message, "The grid is full. Remove an item first.");
    // The handler does not claim Down; row 2 is selected afterwards.
    EXPECT_FALSE(display->KeyHandler(Qt::Key_Down, false));
    EXPECT_EQ(display->SelectedRow(), 2);
    // Space pauses the selected row's item and moves the selection to the next row.
    EXPECT_TRUE(display->KeyHandler(Qt::Key_Space, false));
    EXPECT_EQ(display->StatusIcon(2), "REDX");
    EXPECT_EQ(display->SelectedRow(), 3);
    // F is not handled by the Data screen.
    EXPECT_FALSE(display->KeyHandler(Qt::Key_F, false));
}

// Saves the grid into a slot under a name through the save dialog; returns the
// instruction the dialog shows afterwards.
QString saveAs(DataDisplay& display, int slot, const QString& name) {
    // The dialog callback runs while the save dialog is open, so the label read afterwards shows
    // the dialog's answer to the save.
    QString said;
    display.SaveLayout([&](QDialog& window) {
        // Picks the slot in the dialog's list before typing the name and pressing save.
        window.findChild<MenuList*>()->SetSelected(slot);
        window.findChild<QLineEdit*>("txtNewName")->setText(name);
        window.findChild<QPushButton*>("cmdSaveNew")->click();
        said = window.findChild<QLabel*>("lblSaveInst")->text();
    });
    return said;
}

TEST_F(DataDisplayTest, NamedLayoutsSaveLoadAndRestore) {
    Open();
    // Saving writes the name and one key per row under Grid/1/<slot>/, and records the slot as
    // Last.
    saveAs(*display, 2, "Everything");
    Settings& store = main->SettingsStore();
    EXPECT_EQ(store.Read("Grid/1/2/Name").toString(), "Everything");
    // Row 14 of the full default grid holds O2Rich.
    EXPECT_EQ(store.Read("Grid/1/2/14").toString(), "O2Rich");
    EXPECT_EQ(store.Read("Grid/1/Last").toInt(), 2);

    // Removes from the bottom until six rows, the header and five items, remain.
    while (display->RowCount() > 6) { // five items left
        display->SelectRow(display->RowCount() - 1);
        display->RemoveItem();
    }
    saveAs(*display, 2, "Five");
    EXPECT_EQ(store.Read("Grid/1/2/5").toString(), "Battery");
    // Saving a shorter layout over a slot deletes the keys for rows past the new last one.
    EXPECT_FALSE(store.Contains("Grid/1/2/6")) << "rows past the last are removed";
    saveAs(*display, 4, "Five again");

    // A name of blanks counts as empty and is refused, as is a name another slot already has, and
    // slot 3 keeps its old name.
    EXPECT_EQ(saveAs(*display, 3, "   "), "The name may not be empty.");
    EXPECT_EQ(saveAs(*display, 3, "Five"), "That name is in use already.");
    EXPECT_FALSE(store.Read("Grid/1/3/Name").toString().startsWith("Five"));

    // Clears RestoreGrid the way the load dialog leaves it before choosing a layout.
    main->Memory().Of<GridScreenState>().RestoreGrid = false; // as the load dialog leaves it
    // A ninth row written into slot 1 shows whether the restore removes what a longer saved layout
    // left.
    store.Write("Grid/1/1/9", "Battery"); // a longer layout saved in slot 1 before
    QString asked;
    // Answering No to the restore question keeps every user slot as it was.
    testing::PressInNextModal("cmdNo", &asked);
    display->ChooseLayoutToLoad(6, "Restore Defaults");
    EXPECT_TRUE(asked.startsWith("Restore the factory layouts?")) << asked.toStdString();
    EXPECT_EQ(store.Read("Grid/1/1/9").toString(), "Battery") << "No keeps the user's slots";
    EXPECT_EQ(store.Read("Grid/1/1/Name").toString(), "empty");
    // Answering Yes writes the factory layouts over the slots and loads slot 1, five items named
    // Warm-up.
    testing::PressInNextModal("cmdYes");
    display->ChooseLayoutToLoad(6, "Restore Defaults");
    EXPECT_EQ(display->RowCount(), 6) << "the factory slot 1: five items";
    EXPECT_FALSE(store.Contains("Grid/1/1/9")) << "nothing of the old layout is left";
    EXPECT_EQ(display->CellText(4, 1), "Idle Air Control");
    EXPECT_EQ(store.Read("Grid/1/1/Name").toString(), "Warm-up");

    // Loading slot 4 sets the grid to its five items and requests only those items.
    display->ChooseLayoutToLoad(4, "Five again");
    EXPECT_EQ(display->RowCount(), 6);
    EXPECT_EQ(display->CellText(2, 1), "Coolant Temperature");
    EXPECT_EQ(main->Memory().Of<GridScreenState>().Layout.Slot, 4);
    EXPECT_TRUE(main->Model().FindItemByTag("Battery")->Requested);
    EXPECT_FALSE(main->Model().FindItemByTag("OxygenSensor")->Requested);

    // A slot still named empty only closes the list, so the layout slot stays 4.
    display->ChooseLayoutToLoad(5, "empty 5");
    EXPECT_EQ(main->Memory().Of<GridScreenState>().Layout.Slot, 4)
        << "an empty slot only closes the list";
    // Only a slot whose name is the empty text is skipped; a name that merely begins with it
    // loads.
    saveAs(*display, 3, "empty tank test");
    display->ChooseLayoutToLoad(3, "empty tank test");
    EXPECT_EQ(main->Memory().Of<GridScreenState>().Layout.Slot, 3)
        << "a name beginning with the empty text loads";
}

} // namespace
} // namespace tolvar
