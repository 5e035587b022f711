// SPDX-License-Identifier: GPL-3.0-or-later
// Sensor Data on the Weber-11 demo vehicle, values fed through the binding as the comm
// server would send them.
#include "display/text_meter.h"
#include "recording/recording_bar.h"
#include "sensor_data/sensor_data.h"
#include "support/live_screens.h"

#include "display/menu_list.h"
#include "settings/settings.h"
#include "support/modal_answer.h"

#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>
#include <functional>

namespace tolvar {
namespace {

using testing::MainWindowTest;
using testing::Pump;

// Drives the Sensor Data screen inside the whole main window. Each test starts the tool, opens the
// screen from its bar button and feeds values through the binding's OnNewData and then
// ProcessEvents, so the meters have updated before the next check. Meter indices 0 to 3 map to
// model items through the screen's Table().ItemOn, and that is how Send picks an item id. Meter
// choices and the current layout slot are kept in the window's memory (SensorScreenState) and in
// the settings store under Sensor/1/..., so they outlast closing and reopening the screen, while
// the grid's own slots and rows stay apart. The tests cover recording (mark, stop, replay,
// resume), a lost link, an armed trouble-code trigger, named layouts and the debug-only raw
// address read.
class SensorDataTest : public MainWindowTest {
protected:
    // Starts the tool; prepare runs before F3 opens the screen.
    void Open(const std::function<void()>& prepare = {}) {
        Start();
        // prepare runs after Start but before the factory is set and the button is clicked, so any
        // settings or trigger state it writes is already in place when the screen is built.
        if (prepare)
            prepare();
        main->SetScreenFactory(BarButton::SensorData,
                               [](SystemContext& m) { return new SensorData(m); });
        // Status 7 is the state in which the link banner is hidden (see the lost-link test), so
        // the screen opens with the link up.
        main->HandleCommStatus(7);
        main->Button(BarButton::SensorData)->click();
        Pump();
        screen = dynamic_cast<SensorData*>(main->CurrentScreenWindow());
        ASSERT_NE(screen, nullptr);
    }
    void Send(int meter, int32_t stamp, int32_t raw) {
        // The meter index becomes its item id through the table, narrowed to int16_t as OnNewData
        // takes it; a meter with no item gives -1 here.
        main->Binding().OnNewData(static_cast<int16_t>(screen->Table().ItemOn(meter)), stamp, raw);
        // Processing the binding's events here makes the meter show the value before the caller's
        // next check.
        main->Binding().ProcessEvents();
    }
    SensorData* screen = nullptr;
};

TEST_F(SensorDataTest, FourMetersLiveMarkStopAndReplay) {
    Open();
    EXPECT_TRUE(main->Button(BarButton::SensorData)->isChecked());
    for (int k = 0; k < 4; ++k) {
        // Each of the four meters starts with an item id of at least 1 and a caption, but no value
        // yet.
        ASSERT_GE(screen->Table().ItemOn(k), 1) << k;
        EXPECT_FALSE(screen->Meter(k)->CaptionText().isEmpty());
        EXPECT_EQ(screen->Meter(k)->ValueText(), "---");
    }
    EXPECT_EQ(screen->Meter(0)->CaptionText(), "Engine Speed");
    // Meter 0 gets stamps 10'000 and 11'000 and meter 1 gets 11'500; the replay checks below
    // choose among these.
    Send(0, 10'000, 1450);
    EXPECT_EQ(screen->Meter(0)->ValueText(), "1450");
    Send(0, 11'000, 1500);
    Send(1, 11'500, 100);
    EXPECT_TRUE(main->HandleKey(Qt::Key_X, false)) << "X marks";
    // After the mark the bar's stop button is enabled, and the comma key relies on that.
    EXPECT_TRUE(screen->Bar()->StopButton()->isEnabled());
    EXPECT_TRUE(main->HandleKey(Qt::Key_Comma, false)) << "comma stops";
    EXPECT_TRUE(screen->Session().Stopped());
    // Reading the offset as seconds after the first stamp at 10'000, 0.5 falls at 10'500: meter
    // 0's latest value by then is 1450, and meter 1 has nothing until 11'500. At 1.5 (11'500)
    // meter 0 shows 1500 and meter 1 has its value.
    screen->Replay(0.5);
    EXPECT_EQ(screen->Meter(0)->ValueText(), "1450");
    EXPECT_EQ(screen->Meter(1)->ValueText(), "---") << "nothing recorded at or before";
    screen->Replay(1.5);
    EXPECT_EQ(screen->Meter(0)->ValueText(), "1500");
    EXPECT_NE(screen->Meter(1)->ValueText(), "---");
    EXPECT_TRUE(main->HandleKey(Qt::Key_Period, false)) << "full stop resumes";
    EXPECT_EQ(screen->Session().Mode(), RecordingMode::Live);
    // Resuming live requests meter 0's item from the server again.
    EXPECT_TRUE(main->Model().Item(screen->Table().ItemOn(0)).Requested);
}

TEST_F(SensorDataTest, AChosenItemKeepsItsMeterAndALostLinkBlanks) {
    Open();
    ASSERT_FALSE(screen->Table().Candidates(false).empty());
    const int chosen = screen->Table().Candidates(false).back();
    // The last candidate goes on meter 2, and its caption becomes the item's translated text.
    screen->ChooseCandidate(2, chosen);
    EXPECT_EQ(screen->Meter(2)->CaptionText().toStdString(), main->Model().Item(chosen).TransText);
    // Going to the start window and clicking Sensor Data again builds a new screen, so the pointer
    // is fetched again; the meter choice survives outside the old screen.
    main->ShowScreen(main->StartWindow());
    main->Button(BarButton::SensorData)->click();
    Pump();
    screen = dynamic_cast<SensorData*>(main->CurrentScreenWindow());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->Table().ItemOn(2), chosen) << "found on its meter again";

    Send(2, 10'000, 5);
    // Status 8 shows the link banner and blanks meter 2, although it had just shown 5; status 7
    // hides the banner again.
    main->HandleCommStatus(8);
    EXPECT_TRUE(screen->LinkBanner()->isVisibleTo(screen));
    EXPECT_EQ(screen->Meter(2)->ValueText(), "---");
    main->HandleCommStatus(7);
    EXPECT_FALSE(screen->LinkBanner()->isVisibleTo(screen));
}

TEST_F(SensorDataTest, AnArmedTroubleCodeTriggerIsPolledAlsoAfterAResume) {
    int16_t codes = 0;
    Open([&] {
        // Set up before the screen opens, the same way the trigger screen stores Any Trouble Code:
        // kind 1 on the TCTrigger item's ReqID with value -1, and armed.
        codes = static_cast<int16_t>(main->Model().FindItemByTag("TCTrigger")->ReqID);
        main->Binding().Trigger().TriggerSetup = {true, 1, codes, 0, -1};
        main->Binding().Trigger().TriggerArmed = true;
    });
    EXPECT_TRUE(main->Model().FindItemByTag("TCTrigger")->Requested);
    // Stop and Resume restart the meters' requests; the check after them shows the restart keeps
    // the trigger item requested too.
    screen->Stop();
    screen->Resume();
    EXPECT_TRUE(main->Model().FindItemByTag("TCTrigger")->Requested) << "the meters' restart";
    Send(0, 10'000, 1000);
    // The fired trigger puts up a modal, so its OK answer is queued before the fault list arrives.
    testing::PressInNextModal("cmdOk");
    // A current code C1202 on the trigger item, stamped after the meter value, fires the trigger,
    // which moves the session to Marked.
    main->Binding().OnNewFaults(codes, 10'100, "C1202/");
    main->Binding().ProcessEvents();
    EXPECT_EQ(screen->Session().Mode(), RecordingMode::Marked);
}

// Saves the meters into a slot under a name through the save dialog.
void saveAs(SensorData& screen, int slot, const QString& name) {
    // SaveLayout passes the dialog to the callback, which picks the slot in its MenuList, fills
    // txtNewName and presses cmdSaveNew; the save happens on that click.
    screen.SaveLayout([&](QDialog& window) {
        window.findChild<MenuList*>()->SetSelected(slot);
        window.findChild<QLineEdit*>("txtNewName")->setText(name);
        window.findChild<QPushButton*>("cmdSaveNew")->click();
    });
}

// The meter layout used last comes back at the next start, as the grid's does.
TEST_F(SensorDataTest, TheLastMeterLayoutComesBackAtTheNextStart) {
    // Sensor/1/<slot>/Name holds a layout's name, Sensor/1/<slot>/<meter> holds a meter's item tag
    // and Sensor/1/Last holds the slot used last. They are written before the screen opens, so the
    // screen reads them when it starts.
    Open([this] {
        Settings& store = main->SettingsStore();
        store.Write("Sensor/1/2/Name", "Warm-up");
        store.Write("Sensor/1/2/0", "Battery");
        store.Write("Sensor/1/2/1", "EngineSpeed");
        store.Write("Sensor/1/Last", 2);
    });
    // Tags map to translated captions, so Battery shows as Battery Voltage on meter 0.
    EXPECT_EQ(screen->Meter(0)->CaptionText(), "Battery Voltage");
    EXPECT_EQ(screen->Meter(1)->CaptionText(), "Engine Speed");
    EXPECT_EQ(main->Memory().Of<SensorScreenState>().Layout.Slot, 2);
}

// Loading a meter layout is the meters' own: the grid keeps its rows and its paused item.
TEST_F(SensorDataTest, AMeterLayoutLoadLeavesTheGridAsItWas) {
    // The grid is reached through OpenLiveScreens rather than through Open.
    Start();
    DataDisplay* display = testing::OpenLiveScreens(*main);
    ASSERT_NE(display, nullptr);
    // Removing row 2 and entering cell (3,0) leaves row 3 paused with the REDX icon; the row count
    // and row 3's value are kept for comparison after the load.
    display->SelectRow(2);
    display->RemoveItem();
    display->EnterCell(3, 0);
    const int rows = display->RowCount();
    const QString paused = display->CellText(3, 1);
    ASSERT_EQ(display->StatusIcon(3), "REDX");

    main->Button(BarButton::SensorData)->click();
    Pump();
    screen = dynamic_cast<SensorData*>(main->CurrentScreenWindow());
    ASSERT_NE(screen, nullptr);
    Settings& store = main->SettingsStore();
    store.Write("Sensor/1/3/Name", "Warm");
    store.Write("Sensor/1/3/0", "EngineSpeed");
    // Slot 3 names only meter 0, so the load changes the meters. The grid's rows and its pause,
    // checked after switching to the Data button, must be as recorded.
    screen->ChooseLayoutToLoad(3, "Warm");

    main->Button(BarButton::Data)->click();
    Pump();
    display = dynamic_cast<DataDisplay*>(main->CurrentScreenWindow());
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->RowCount(), rows);
    EXPECT_EQ(display->CellText(3, 1), paused);
    EXPECT_EQ(display->StatusIcon(3), "REDX") << "still paused";
}

TEST_F(SensorDataTest, NamedMeterLayoutsSaveLoadAndRestore) {
    Open();
    Settings& store = main->SettingsStore();
    // A meter's tag property is what a save writes for that meter.
    const QString first = screen->Meter(0)->property("tag").toString();
    const int chosen = screen->Table().Candidates(false).back();
    screen->ChooseCandidate(3, chosen);
    // Saving to slot 2 writes the name and each meter's tag, and makes slot 2 the last one used.
    saveAs(*screen, 2, "Mine");
    EXPECT_EQ(store.Read("Sensor/1/2/Name").toString(), "Mine");
    EXPECT_EQ(store.Read("Sensor/1/2/0").toString(), first);
    EXPECT_EQ(store.Read("Sensor/1/2/3").toString(),
              QString::fromStdString(main->Model().Item(chosen).tag));
    EXPECT_EQ(store.Read("Sensor/1/Last").toInt(), 2);
    EXPECT_EQ(store.Read("Sensor/1/1/Name").toString(), "empty") << "five empty slots at first";
    EXPECT_FALSE(store.Contains("Grid/1/2/Name")) << "the grid keeps its own slots";

    // A saved layout naming a tag the vehicle lacks leaves that meter empty.
    store.Write("Sensor/1/4/Name", "Odd");
    // Slot 4 gives meter 1 an unknown tag and meter 3 an empty one, and both load as -1 (no item);
    // Battery and EngineSpeed fill meters 0 and 2.
    for (const auto& [meter, tag] :
         {std::pair{"0", "Battery"}, {"1", "NoSuchItem"}, {"2", "EngineSpeed"}, {"3", ""}})
        store.Write(QString("Sensor/1/4/") + meter, tag);
    screen->ChooseLayoutToLoad(4, "Odd");
    EXPECT_EQ(screen->Meter(0)->CaptionText(), "Battery Voltage");
    EXPECT_EQ(screen->Table().ItemOn(1), -1);
    EXPECT_EQ(screen->Meter(2)->CaptionText(), "Engine Speed");
    EXPECT_EQ(screen->Table().ItemOn(3), -1);
    EXPECT_EQ(main->Memory().Of<SensorScreenState>().Meters,
              (std::array<int, 4>{screen->Table().ItemOn(0), -1, screen->Table().ItemOn(2), -1}))
        << "the shared table follows the load";
    // After the load, meters 0 to 3 hold Battery, nothing, EngineSpeed and nothing. Battery is
    // requested, and CoolantTemp, on no meter, is not.
    EXPECT_TRUE(main->Model().FindItemByTag("Battery")->Requested);
    EXPECT_FALSE(main->Model().FindItemByTag("CoolantTemp")->Requested);
    EXPECT_EQ(main->Memory().Of<SensorScreenState>().Layout.Slot, 4);

    screen->ChooseLayoutToLoad(5, "empty 5");
    EXPECT_EQ(main->Memory().Of<SensorScreenState>().Layout.Slot, 4)
        << "an empty slot only closes the list";

    // Restore Defaults asks first, so cmdYes is queued before the choice. Position 6 follows the
    // five slots; the factory names come back and factory slot 1 is loaded onto the meters.
    testing::PressInNextModal("cmdYes");
    screen->ChooseLayoutToLoad(6, "Restore Defaults");
    EXPECT_EQ(store.Read("Sensor/1/1/Name").toString(), "Warm-up");
    EXPECT_EQ(screen->Meter(3)->CaptionText(), "Idle Air Control") << "factory slot 1 shown";
    EXPECT_EQ(store.Read("Sensor/1/2/Name").toString(), "Fuel mixture");
}

TEST_F(SensorDataTest, TheServiceReadShowsOneRawByteOnMeterZero) {
    Open();
    screen->OpenServiceRead();
    EXPECT_FALSE(screen->findChild<QLineEdit*>("Text1")->isVisibleTo(screen))
        << "only with the debug bit";
    // 0x100000 is 1u << 20, the bit DebugExtraDisplays accepts in the settings tests. With it set,
    // the address box shows and only meter 0 stays visible.
    main->CurrentSettings().DebugMode = 0x100000;
    screen->OpenServiceRead();
    EXPECT_TRUE(screen->findChild<QLineEdit*>("Text1")->isVisibleTo(screen));
    EXPECT_FALSE(screen->Meter(1)->isVisibleTo(screen));
    // An "x" typed into the address is text, not the mark key.
    auto* box = screen->findChild<QLineEdit*>("Text1");
    // The box's window is shown and made active and the box gets focus, so the key event arrives
    // as typed text; the mode check then shows it did not mark.
    box->window()->show();
    QApplication::setActiveWindow(box->window());
    box->setFocus();
    Pump();
    ASSERT_EQ(QApplication::focusWidget(), box);
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
    QApplication::sendEvent(box, &typed);
    EXPECT_EQ(box->text(), "x");
    EXPECT_EQ(screen->Session().Mode(), RecordingMode::Live);

    const std::size_t items = main->Model().Items->size();
    // Each text is refused: empty, not a number, negative, 0x1000000 and 16777216 (both 0xFFFFFF +
    // 1), a fraction, and a bare 0x prefix. Each one must show the range message and add no item.
    for (const char* refused : {"", "abc", "-1", "0x1000000", "16777216", "12.5", "0x"}) {
        // calls is cleared for each input, so the no-call check covers that input alone.
        calls.clear();
        QString said;
        testing::PressInNextModal("cmdOk", &said);
        screen->ReadAddress(refused);
        EXPECT_EQ(said, "Type an address from 0 to 16777215 (0xFFFFFF).") << refused;
        EXPECT_EQ(main->Model().Items->size(), items) << refused;
        EXPECT_TRUE(calls.empty()) << refused;
    }
    // An accepted address adds one service item at position items + 1, after the model's last. It
    // is registered with AddItem at 0x1F00 and polled through Watch.
    screen->ReadAddress("0x1F00");
    ASSERT_EQ(main->Model().Items->size(), items + 1);
    const int position = static_cast<int>(items) + 1;
    EXPECT_NE(
        std::find(calls.begin(), calls.end(), testing::ServerCall{"AddItem", position, 0x1F00}),
        calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), testing::ServerCall{"Watch", position, 1}),
              calls.end())
        << "started by its tag, so it is polled";
    EXPECT_EQ(screen->Meter(0)->CaptionText(), "Address0x1F00");
    EXPECT_EQ(screen->Meter(0)->UnitsText(), "RAW");
    // Raw 0xA5 on the new item shows as its decimal value, 165.
    main->Binding().OnNewData(static_cast<int16_t>(position), 10'000, 0xA5);
    main->Binding().ProcessEvents();
    EXPECT_EQ(screen->Meter(0)->ValueText(), "165");

    // A second read reuses the same item: the decimal text sets AddressLow to 4096, and the tag
    // keeps the text as typed, Address4096.
    screen->ReadAddress("4096");
    EXPECT_EQ(main->Model().Items->size(), items + 1) << "one service item, reused";
    EXPECT_EQ(main->Model().Item(position).AddressLow, 4096);
    EXPECT_EQ(main->Model().Item(position).tag, "Address4096");
}

} // namespace
} // namespace tolvar
