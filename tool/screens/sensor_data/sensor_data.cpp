#include "sensor_data/sensor_data.h"

#include "binding/middle_layer.h"
#include "display/menu_list.h"
#include "display/resizer.h"
#include "display/text_meter.h"
#include "ecu_enums.h"
#include "forms/balloons.h"
#include "recording/layout_dialogs.h"
#include "recording/recording_bar.h"
#include "recording/recording_export.h"
#include "recording/screen_heading.h"
#include "settings/settings.h"
#include "windows/item_select_window.h"
#include "windows/screen_context.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

namespace tolvar {

namespace {

const QColor kMeterColour(0, 255, 255);

} // namespace

SensorData::SensorData(ScreenContext& context)
    : ScreenWindow("frmSensorData"), context_(context),
      session_(context.binding(), context.model(), context.commStatus() == eculink::ecuCommOK,
               false),
      table_(context.binding(), context.model()),
      title_(MakeScreenTitle(*this, "Label1", "[Sensor Data]")), linkDown_(MakeLinkBanner(*this)),
      bar_(new RecordingBar(session_, this)), address_(new QLineEdit(this)),
      go_(new QPushButton("Go", this)) {
    setProperty("tag", "Sensor Data");
    auto* layout = new QGridLayout(this);
    layout->addWidget(linkDown_, 1, 0, 1, 2);
    for (int k = 0; k < SensorMeters::kMeters; ++k) {
        auto* shown = new TextMeter(this);
        shown->setObjectName(QString("mtrSensor%1").arg(k));
        shown->setAccessibleName(QString("mtrSensor(%1)").arg(k));
        meters_[static_cast<std::size_t>(k)] = shown;
        layout->addWidget(shown, 2 + k / 2, k % 2);
        connect(shown, &TextMeter::Clicked, this, [this, k] { ChooseItem(k); });
    }
    // The service read's address box and "Go", hidden until the title is clicked.
    auto* heading = new QHBoxLayout;
    heading->addWidget(title_, 1);
    address_->setObjectName("Text1");
    address_->setAccessibleName("Text1");
    address_->setMaximumWidth(160);
    go_->setObjectName("command1");
    go_->setAccessibleName("command1");
    heading->addWidget(address_);
    heading->addWidget(go_);
    address_->hide();
    go_->hide();
    layout->addLayout(heading, 0, 0, 1, 2);
    title_->installEventFilter(this);
    connect(go_, &QPushButton::clicked, this, [this] { ReadAddress(address_->text()); });
    connect(address_, &QLineEdit::returnPressed, go_, &QPushButton::click);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(bar_, 1);
    auto button = [this, bottom](const char* name, QStyle::StandardPixmap picture) {
        auto* made = new QPushButton(this);
        made->setObjectName(name);
        made->setAccessibleName(name);
        made->setProperty("tag", "[ ]");
        made->setIcon(style()->standardIcon(picture));
        made->setIconSize(QSize(32, 32));
        made->setFocusPolicy(Qt::NoFocus);
        bottom->addWidget(made);
        return made;
    };
    connect(button("cmdSave", QStyle::SP_DialogSaveButton), &QPushButton::clicked, this,
            [this] { SaveLayout([](QDialog& window) { window.exec(); }); });
    connect(button("cmdLoad", QStyle::SP_DialogOpenButton), &QPushButton::clicked, this,
            [this] { LoadLayout(); });
    QPushButton* close = button("cmdDataClose", QStyle::SP_TitleBarCloseButton);
    close->setIcon(QIcon());
    close->setText(QString::fromUtf8("✕"));
    layout->addLayout(bottom, 4, 0, 1, 2);
    layout->setRowStretch(2, 1);
    layout->setRowStretch(3, 1);
    connect(close, &QPushButton::clicked, this, [this] { context_.ShowStartScreen(); });
    connect(bar_, &RecordingBar::MarkPressed, this, [this] { Mark(); });
    connect(bar_, &RecordingBar::StopPressed, this, [this] { Stop(); });
    connect(bar_, &RecordingBar::ResumePressed, this, [this] { Resume(); });
    connect(bar_, &RecordingBar::Replayed, this, [this](double seconds) { Replay(seconds); });
    connect(bar_, &RecordingBar::ExportPressed, this,
            [this] { ExportRecording(context_, session_); });
    session_.Changed = [this] { bar_->ShowSession(); };

    new Resizer(*this, QSize(800, 452), {nullptr, [this] { initialise(); }, nullptr});
    new Balloons(*this, BalloonsOnlyFor({"btntrigger", "btncleartrigger", "btnstop"}),
                 [this] { return context_.settings().Balloons; });
}

SensorData::~SensorData() = default;

QString SensorData::translated(const std::string& key) const {
    return QString::fromStdString(context_.texts().Translate(key));
}

void SensorData::initialise() {
    session_.Open();
    fill();
}

// The sensor items on their meters, started, every value "---".
void SensorData::fill() {
    title_->setText(translated("Sensor Data"));
    table_.Fill(context_.superUser());
    // An armed trouble-code trigger needs its codes polled beside the meters (on no meter).
    const LiveState& live = context_.binding().Live;
    if (live.TriggerArmed && live.TriggerSetup.defined && live.TriggerSetup.kind == 1)
        context_.binding().StartItem("TCTrigger", -1, SensorMeters::kMeters);
    for (int k = 0; k < SensorMeters::kMeters; ++k)
        showMeter(k);
    bar_->ShowSession();
}

void SensorData::showMeter(int index) {
    TextMeter* shown = meter(index);
    const int position = table_.ItemOn(index);
    const RequestItem* item = position >= 1 ? &context_.model().item(position) : nullptr;
    shown->SetCaptionText(item ? translated(item->tag) : QString());
    shown->SetUnitsText(item ? translated(item->Units) : QString());
    shown->setProperty("tag", item ? QString::fromStdString(item->tag) : QString());
    shown->SetValueText("---");
    shown->SetMeterColor(kMeterColour);
}

void SensorData::blankValues() {
    for (TextMeter* shown : meters_)
        shown->SetValueText("---");
}

void SensorData::GotData(const ShownValue& value, RequestItem& item, int32_t) {
    if (session_.OfferValue(value, item))
        context_.ShowMessage(context_.texts().Translate("TriggerHit"), 1500, true);
    if (const int index = table_.MeterOf(item); index >= 0)
        meter(index)->SetValueText(QString::fromStdString(ValueText(value)));
}

void SensorData::GotFaultCodes(int, const std::string& list) {
    if (session_.OfferFaultCodes(list))
        context_.ShowMessage(context_.texts().Translate("TriggerHit"), 1500, true);
}

void SensorData::ChooseItem(int meter) {
    candidates_ = table_.Candidates(context_.superUser());
    if (candidates_.empty()) {
        context_.ShowMessage(context_.texts().Translate("NoItemsAvail"), 0, true);
        return;
    }
    ItemSelectWindow window;
    MenuList& list = window.list();
    list.SetTitle(translated("SelectItem"));
    for (const int position : candidates_)
        list.AddItem(QString::fromStdString(context_.model().item(position).TransText));
    connect(&list, &MenuList::Chosen, &window,
            [this, &window, meter](int chosen, const QString& text) {
                window.close();
                if (text != "CmdQuit" && text != "KeyQuit" && chosen >= 1 &&
                    chosen <= static_cast<int>(candidates_.size()))
                    ChooseCandidate(meter, candidates_[static_cast<std::size_t>(chosen - 1)]);
            });
    window.FitToList();
    window.exec();
}

void SensorData::ChooseCandidate(int meter, int position) {
    table_.Choose(meter, position);
    showMeter(meter);
    // The chosen item is read from now on; while stopped it waits for the resume.
    if (session_.Stopped())
        context_.binding().StopItem("", position);
}

void SensorData::Mark() {
    session_.Mark();
}

void SensorData::Stop() {
    session_.Stop();
}

void SensorData::Resume() {
    session_.Resume(context_.binding().Live.TriggerArmed, SensorMeters::kMeters);
    fill();
}

void SensorData::Replay(double seconds) {
    const auto shown = table_.Replay(session_, seconds);
    for (int k = 0; k < SensorMeters::kMeters; ++k) {
        const auto& value = shown[static_cast<std::size_t>(k)];
        meter(k)->SetValueText(value ? QString::fromStdString(ValueText(*value)) : "---");
    }
}

LayoutSlots SensorData::sensorSlots() const {
    return LayoutSlots(context_.settingsStore(), LayoutKind::Sensor,
                       context_.model().CurrentSystem.SystemID, translated("empty"));
}

void SensorData::LoadLayout() {
    LayoutSlots layouts = sensorSlots();
    context_.binding().Live.RestoreGrid = false;
    ShowLoadList(context_, layouts, "LoadSensorConfig",
                 [this](int position, const QString& text) { ChooseLayoutToLoad(position, text); });
}

void SensorData::ChooseLayoutToLoad(int position, const QString& text) {
    LayoutSlots layouts = sensorSlots();
    const std::optional<int> slot =
        SlotToLoad(context_, layouts, LayoutKind::Sensor, position, text);
    if (!slot)
        return;
    LiveState& live = context_.binding().Live;
    live.GridModified = false;
    if (const auto tags = layouts.Load(*slot, live.GridSlot))
        table_.Load(*tags, context_.superUser());
    initialise();
}

void SensorData::SaveLayout(const std::function<void(QDialog&)>& show) {
    LayoutSlots layouts = sensorSlots();
    SaveLayoutDialog(context_, layouts, "SaveSensorConfig", table_.Tags(), false, show);
}

bool SensorData::eventFilter(QObject* watched, QEvent* event) {
    if (watched == title_ && event->type() == QEvent::MouseButtonRelease) {
        OpenServiceRead();
        return true;
    }
    return ScreenWindow::eventFilter(watched, event);
}

void SensorData::OpenServiceRead() {
    if (!DebugExtraDisplays(context_.DebugBits()))
        return;
    for (int k = 1; k < SensorMeters::kMeters; ++k) {
        meter(k)->hide();
        if (const int position = table_.ItemOn(k); position >= 1)
            context_.binding().StopItem("", position);
    }
    address_->show();
    go_->show();
    address_->setFocus();
}

void SensorData::ReadAddress(const QString& entry) {
    const std::optional<int32_t> address = ParseServiceAddress(entry);
    if (!address) {
        context_.ShowMessage(context_.texts().Translate("AddressRange"), 0, true);
        return;
    }
    const QString tag = "Address" + entry.trimmed();
    const int position = context_.binding().ReadAddress(*address, tag.toStdString());
    if (position < 1)
        return;
    table_.ShowServiceItem(position);
    TextMeter* shown = meter(0);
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
        const RequestItem& item = context_.model().item(position);
        if (item.MetricUnits != item.EnglishUnits) {
            meter(k)->SetUnitsText(translated(item.Units));
            meter(k)->SetValueText("---");
        }
    }
    // A stopped display shows the recording again, now in the new units.
    if (session_.Stopped())
        Replay(session_.Slider().value);
}

void SensorData::LinkStatusShown(bool connected, const QString& statusText) {
    session_.SetLinkUp(connected);
    ShowLinkStatus(*linkDown_, connected, statusText);
    // Replayed values stay: they are the recording, not the link.
    if (!connected && !session_.Stopped())
        blankValues();
}

void SensorData::Unloading() {
    context_.binding().StopAllItems();
}

} // namespace tolvar
