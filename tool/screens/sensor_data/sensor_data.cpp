// SPDX-License-Identifier: GPL-3.0-or-later
#include "sensor_data/sensor_data.h"

#include "binding/screen_services.h"
#include "display/menu_list.h"
#include "display/resizer.h"
#include "display/tab_order.h"
#include "display/text_meter.h"
#include "ecu_enums.h"
#include "forms/balloons.h"
#include "recording/layout_dialogs.h"
#include "recording/recording_bar.h"
#include "reports/report.h"
#include "settings/settings.h"
#include "windows/item_select_window.h"
#include "windows/screen_context.h"
#include "windows/screen_memory.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

namespace tolvar {

namespace {

// Runs a live screen of large text meters: it lays them out in a grid under a heading and above a
// bottom row that holds the recording bar and the save, load and close buttons. The Resizer
// callback calls initialise, which opens the session, restores the last meter layout once per
// screen memory and fills the meters. Polled values come in through GotData, which passes each one
// to the live part and writes it on whichever meter table_ maps that item to. table_ holds the
// item-to-meter choice, so item picks and layout loads go through it and are then redrawn by
// showMeter. A click on the title, if the debug bits allow it, turns the screen into a raw address
// read on meter 0.
const QColor kMeterColour(0, 255, 255);

} // namespace

// The session is told at construction whether the link status is already OK, and table_ works from
// the Meters kept in the screen memory's SensorScreenState rather than from state of its own.
SensorData::SensorData(ScreenContext& context)
    : ScreenWindow("frmSensorData"), context_(context),
      session_(context.Polling(), context.Recorder(), context.Model(),
               context.CommStatus() == eculink::ecuCommOK, false),
      live_(*this, *this, context, session_, "Label1", "[Sensor Data]"),
      table_(context.Polling(), context.Model(), context.Memory().Of<SensorScreenState>().Meters),
      address_(new QLineEdit(this)), go_(new QPushButton("Go", this)) {
    setProperty("tag", "Sensor Data");
    auto* layout = new QGridLayout(this);
    layout->addWidget(live_.LinkBanner(), 1, 0, 1, 2);
    for (int k = 0; k < SensorMeters::kMeters; ++k) {
        auto* shown = new TextMeter(this);
        shown->setObjectName(QString("mtrSensor%1").arg(k));
        shown->setFocusPolicy(Qt::TabFocus);
        meters_[static_cast<std::size_t>(k)] = shown;
        // Two meters per row from grid row 2: meter 0 goes to (2,0), 1 to (2,1), 2 to (3,0) and 3
        // to (3,1); rows 0, 1 and 4 hold the heading, link banner and bottom bar.
        layout->addWidget(shown, 2 + k / 2, k % 2);
        // The lambda captures k so that a click passes its own meter index to ChooseItem.
        connect(shown, &TextMeter::Clicked, this, [this, k] { ChooseItem(k); });
    }
    // The service read's address box and "Go", hidden until the title is clicked.
    auto* heading = new QHBoxLayout;
    heading->addWidget(live_.Title(), 1);
    address_->setObjectName("Text1");
    address_->setProperty("nameKey", "Memory address");
    address_->setMaximumWidth(160);
    go_->setObjectName("command1");
    heading->addWidget(address_);
    heading->addWidget(go_);
    address_->hide();
    go_->hide();
    layout->addLayout(heading, 0, 0, 1, 2);
    // The filter sends title mouse releases to eventFilter, which opens the service read.
    live_.Title()->installEventFilter(this);
    connect(go_, &QPushButton::clicked, this, [this] { ReadAddress(address_->text()); });
    // Enter in the address box clicks Go, so both paths go through ReadAddress.
    connect(address_, &QLineEdit::returnPressed, go_, &QPushButton::click);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(live_.Bar(), 1);
    // Each call appends to the bottom row, so the call order below fixes the order: bar, save,
    // load, close.
    auto button = [this, bottom](const char* name, QStyle::StandardPixmap picture) {
        auto* made = new QPushButton(this);
        made->setObjectName(name);
        made->setProperty("tag", "[ ]");
        made->setIcon(style()->standardIcon(picture));
        made->setIconSize(QSize(32, 32));
        made->setFocusPolicy(Qt::TabFocus);
        bottom->addWidget(made);
        return made;
    };
    QPushButton* save = button("cmdSave", QStyle::SP_DialogSaveButton);
    connect(save, &QPushButton::clicked, this,
            [this] { SaveLayout([](QDialog& window) { window.exec(); }); });
    QPushButton* load = button("cmdLoad", QStyle::SP_DialogOpenButton);
    connect(load, &QPushButton::clicked, this, [this] { LoadLayout(); });
    QPushButton* close = button("cmdDataClose", QStyle::SP_TitleBarCloseButton);
    // The close button drops its standard icon and shows a text cross instead.
    close->setIcon(QIcon());
    close->setText(QString::fromUtf8("✕"));
    layout->addLayout(bottom, 4, 0, 1, 2);
    OrderTabStops(
        {address_, go_, Meter(0), Meter(1), Meter(2), Meter(3), live_.Bar(), save, load, close});
    layout->setRowStretch(2, 1);
    layout->setRowStretch(3, 1);
    connect(close, &QPushButton::clicked, this, [this] { context_.ShowStartScreen(); });
    session_.Changed = [this] { live_.Bar()->ShowSession(); };

    // initialise is not called in the constructor; it is handed to the Resizer as its second
    // callback.
    new Resizer(*this, QSize(800, 452), {nullptr, [this] { initialise(); }, nullptr});
    // Balloon help covers only the three named controls and follows the Balloons flag in the
    // current settings.
    new Balloons(*this, BalloonsOnlyFor({"btntrigger", "btncleartrigger", "btnstop"}),
                 [this] { return context_.CurrentSettings().Balloons; });
}

SensorData::~SensorData() = default;

void SensorData::initialise() {
    session_.Open();
    // The meter layout used last comes back at the first opening for a vehicle, as the
    // grid's does.
    SensorScreenState& kept = context_.Memory().Of<SensorScreenState>();
    if (!kept.LastRestored) {
        // The flag is set before loading, so the last layout is restored only once for this
        // memory, even if the load finds no tags; Last() of 0 or less means there is no slot to
        // restore.
        kept.LastRestored = true;
        LayoutSlots layouts = sensorSlots();
        if (const int last = layouts.Last(); last > 0)
            if (const auto tags = layouts.Load(last, kept.Layout.Slot))
                table_.Load(*tags, context_.SuperUser());
    }
    fill();
}

// The sensor items on their meters, started, every value "---".
void SensorData::fill() {
    live_.Title()->setText(context_.Translated("Sensor Data"));
    table_.Fill(context_.SuperUser());
    // An armed trouble-code trigger needs its codes polled beside the meters (on no meter).
    const SnapshotTrigger& trigger = context_.Recorder().Trigger();
    if (trigger.TriggerArmed && trigger.TriggerSetup.defined && trigger.TriggerSetup.kind == 1)
        context_.Polling().StartItem("TCTrigger", -1, SensorMeters::kMeters);
    for (int k = 0; k < SensorMeters::kMeters; ++k)
        showMeter(k);
    live_.Bar()->ShowSession();
}

void SensorData::showMeter(int index) {
    TextMeter* shown = Meter(index);
    const int position = table_.ItemOn(index);
    // Positions below 1 mean the meter has no item, and its caption, units and tag are cleared.
    const RequestItem* item = position >= 1 ? &context_.Model().Item(position) : nullptr;
    shown->SetCaptionText(item ? context_.Translated(item->tag) : QString());
    shown->SetUnitsText(item ? context_.Translated(item->Units) : QString());
    shown->setProperty("tag", item ? QString::fromStdString(item->tag) : QString());
    shown->SetValueText("---");
    shown->SetMeterColor(kMeterColour);
}

std::vector<int> SensorData::ShownItems() const {
    std::vector<int> shown;
    for (int k = 0; k < SensorMeters::kMeters; ++k)
        shown.push_back(table_.ItemOn(k));
    return shown;
}

void SensorData::BlankValues() {
    for (TextMeter* shown : meters_)
        shown->SetValueText("---");
}

void SensorData::GotData(const ShownValue& value, RequestItem& item, int32_t) {
    live_.OfferValue(value, item);
    // MeterOf gives -1 for an item on no meter; that value still goes to the live part but is
    // written on no meter.
    if (const int index = table_.MeterOf(item); index >= 0)
        Meter(index)->SetValueText(QString::fromStdString(ShownText(value, context_.Texts())));
}

void SensorData::GotFaultCodes(int, const std::string& list) {
    live_.OfferFaultCodes(list);
}

void SensorData::ChooseItem(int meter) {
    // The candidates are kept in a member because the Chosen handler indexes them after this call.
    candidates_ = table_.Candidates(context_.SuperUser());
    if (candidates_.empty()) {
        context_.ShowMessage(context_.Texts().Translate("NoItemsAvail"), 0, true);
        return;
    }
    ItemSelectWindow window;
    MenuList& list = window.List();
    list.SetTitle(context_.Translated("SelectItem"));
    list.SetCloseName(context_.Translated("Close"));
    for (const int position : candidates_)
        list.AddItem(QString::fromStdString(context_.Model().Item(position).TransText));
    connect(&list, &MenuList::Chosen, &window,
            [this, &window, meter](int chosen, const QString& text) {
                window.close();
                // chosen counts from 1, so a choice of 1 takes candidates_[0]; a quit choice or an
                // index outside the list leaves the meter as it was.
                if (!IsQuitChoice(text) && chosen >= 1 &&
                    chosen <= static_cast<int>(candidates_.size()))
                    ChooseCandidate(meter, candidates_[static_cast<std::size_t>(chosen - 1)]);
            });
    window.FitToList();
    // The window lives on the stack, so the handler's reference to it is only valid while exec
    // runs.
    window.exec();
}

void SensorData::ChooseCandidate(int meter, int position) {
    table_.Choose(meter, position);
    showMeter(meter);
    // The chosen item is read from now on; while stopped it waits for the resume.
    if (session_.Stopped())
        context_.Polling().StopItem("", position);
}

void SensorData::Mark() {
    session_.Mark();
}

void SensorData::Stop() {
    session_.Stop();
}

void SensorData::Resume() {
    session_.Resume(context_.Recorder().Trigger().TriggerArmed, SensorMeters::kMeters);
    // fill runs after the resume to redraw every meter as "---" and start its item again.
    fill();
}

void SensorData::Replay(double seconds) {
    // Replay gives one optional value per meter; an empty one shows as "---".
    const auto shown = table_.Replay(session_, seconds);
    for (int k = 0; k < SensorMeters::kMeters; ++k) {
        const auto& value = shown[static_cast<std::size_t>(k)];
        Meter(k)->SetValueText(value ? QString::fromStdString(ShownText(*value, context_.Texts()))
                                     : "---");
    }
}

LayoutSlots SensorData::sensorSlots() const {
    // The slots are looked up for the current system ID, and the translated "empty" text is passed
    // along with them.
    return LayoutSlots(context_.SettingsStore(), LayoutKind::Sensor,
                       context_.Model().CurrentSystem.SystemID, context_.Translated("empty"));
}

void SensorData::LoadLayout() {
    LayoutSlots layouts = sensorSlots();
    ShowLoadList(context_, layouts, "LoadSensorConfig",
                 [this](int position, const QString& text) { ChooseLayoutToLoad(position, text); });
}

void SensorData::ChooseLayoutToLoad(int position, const QString& text) {
    LayoutSlots layouts = sensorSlots();
    const std::optional<int> slot =
        SlotToLoad(context_, layouts, LayoutKind::Sensor, position, text);
    // No slot means nothing to load, and the layout state is left as it was.
    if (!slot)
        return;
    LayoutState& state = context_.Memory().Of<SensorScreenState>().Layout;
    state.Modified = false;
    if (const auto tags = layouts.Load(*slot, state.Slot))
        table_.Load(*tags, context_.SuperUser());
    // initialise reopens the session and redraws the meters with the layout just loaded.
    initialise();
}

void SensorData::SaveLayout(const std::function<void(QDialog&)>& show) {
    LayoutSlots layouts = sensorSlots();
    SaveLayoutDialog(context_, layouts, context_.Memory().Of<SensorScreenState>().Layout,
                     "SaveSensorConfig", table_.Tags(), false, show);
}

bool SensorData::eventFilter(QObject* watched, QEvent* event) {
    if (watched == live_.Title() && event->type() == QEvent::MouseButtonRelease) {
        OpenServiceRead();
        // The release is consumed even when the debug bits keep the service read closed.
        return true;
    }
    return ScreenWindow::eventFilter(watched, event);
}

void SensorData::OpenServiceRead() {
    if (!DebugExtraDisplays(context_.DebugBits()))
        return;
    // Meter 0 stays for the raw read; meters 1 and up are hidden and their items stop polling.
    for (int k = 1; k < SensorMeters::kMeters; ++k) {
        Meter(k)->hide();
        if (const int position = table_.ItemOn(k); position >= 1)
            context_.Polling().StopItem("", position);
    }
    address_->show();
    go_->show();
    address_->setFocus();
}

void SensorData::ReadAddress(const QString& entry) {
    const std::optional<int32_t> address = ParseServiceAddress(entry);
    if (!address) {
        context_.ShowMessage(context_.Texts().Translate("AddressRange"), 0, true);
        return;
    }
    // The tag is built from the trimmed entry, so " 1A00 " gives "Address1A00"; it serves as both
    // the poll tag and the meter caption.
    const QString tag = "Address" + entry.trimmed();
    const int position = context_.Polling().ReadAddress(*address, tag.toStdString());
    // A position below 1 from the poller ends the read without a message and leaves meter 0
    // unchanged.
    if (position < 1)
        return;
    table_.ShowServiceItem(position);
    TextMeter* shown = Meter(0);
    shown->SetCaptionText(tag);
    shown->SetUnitsText("RAW");
    shown->setProperty("tag", tag);
    shown->SetValueText("---");
}

void SensorData::UnitsToggled() {
    for (int k = 0; k < SensorMeters::kMeters; ++k) {
        const int position = table_.ItemOn(k);
        if (position < 1)
            continue;
        const RequestItem& item = context_.Model().Item(position);
        // Only items whose metric and English units differ get new units text and a blanked value;
        // the replay then redraws the recorded values in the new units.
        if (item.MetricUnits != item.EnglishUnits) {
            Meter(k)->SetUnitsText(context_.Translated(item.Units));
            Meter(k)->SetValueText("---");
        }
    }
    live_.ReplayInNewUnits();
}

void SensorData::LinkStatusShown(bool connected, const QString& statusText) {
    live_.ShowLink(connected, statusText);
}

void SensorData::Unloading() {
    // Leaving the screen stops every polled item, including any trigger item started by fill.
    context_.Polling().StopAllItems();
}

void SensorData::ComposeReport(Report& report) {
    ReportMeterGrid grid;
    // The report copies each meter's caption, value and units text as shown, so unread values
    // appear as "---".
    for (const TextMeter* meter : meters_)
        grid.meters.push_back({meter->CaptionText(), meter->ValueText(), meter->UnitsText()});
    report = {"frmSensorData", {grid}};
}

} // namespace tolvar
