// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts_meters/charts_meters.h"

#include "charts_meters/chart_pane.h"
#include "display/menu_list.h"
#include "display/resizer.h"
#include "display/tab_order.h"
#include "display/text_meter.h"
#include "ecu_enums.h"
#include "forms/balloons.h"
#include "recording/recording_bar.h"
#include "reports/report.h"
#include "settings/settings.h"
#include "windows/item_select_window.h"
#include "windows/screen_context.h"
#include "windows/theme_button.h"

#include <QAccessible>
#include <QApplication>
#include <QChart>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>

#include <algorithm>

namespace tolvar {

namespace {

// Cyan, shared by both panes' meters.
const QColor kMeterColour(0, 255, 255);
// The value font of a pane's meter; the resizer scales it with the screen.
constexpr double kMeterFontSize = 72;

// A pane's step button has a fixed width of 44 px and stretches vertically to the pane's height.
QPushButton* sideButton(QWidget* parent, const QString& name, const QString& text) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setProperty("tag", "[ ]");
    button->setFocusPolicy(Qt::TabFocus);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    button->setFixedWidth(44);
    return button;
}

// A bottom-bar button that is at least 41×41 px and can take focus through Tab.
QPushButton* barButton(QWidget* parent, const char* name, const QString& text) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setProperty("tag", "[ ]");
    button->setFocusPolicy(Qt::TabFocus);
    button->setMinimumSize(41, 41);
    return button;
}

} // namespace

// Layout rows: 0 is the title, 1 the link banner, 2 and 3 the two panes (row 2+p), and 4 the
// bottom bar. Each pane's stack holds its meter at index 0 and its chart at index 1, and showPane
// picks one of them. Opening the session and building the panes is left to initialise.
ChartsMeters::ChartsMeters(ScreenContext& context, LiveSession* continued, std::vector<int> rows,
                           MeterPanes::View view, int start1, int start2)
    : ScreenWindow("FrmBigMeter"), context_(context),
      session_(context.Polling(), context.Recorder(), context.Model(),
               context.CommStatus() == eculink::ecuCommOK, false),
      continued_(continued),
      live_(*this, *this, context, session_, "lblTitle", "[Charts and Meters]"),
      panes_(context.Polling(), context.Model()), rows_(std::move(rows)), startView_(view),
      start1_(start1), start2_(start2), second_(barButton(this, "Command2", "+")),
      toggle_(barButton(this, "BtnToggle", QString())) {
    setProperty("tag", "Charts and Meters");
    auto* layout = new QGridLayout(this);
    layout->setVerticalSpacing(4);
    layout->addWidget(live_.Title(), 0, 0, 1, 3);
    layout->addWidget(live_.LinkBanner(), 1, 0, 1, 3);
    for (int p = 0; p < MeterPanes::kPanes; ++p) {
        const auto k = static_cast<std::size_t>(p);
        previous_[k] = sideButton(this, QString("cmdPrevious%1").arg(p), QString::fromUtf8("◀"));
        next_[k] = sideButton(this, QString("cmdNext%1").arg(p), QString::fromUtf8("▶"));
        meters_[k] = new TextMeter(this, kMeterFontSize);
        meters_[k]->setObjectName(QString("TextMeter1%1").arg(p));
        meters_[k]->SetMeterColor(kMeterColour);
        charts_[k] = new ChartPane(this);
        charts_[k]->setObjectName(QString("CWGraph1%1").arg(p));
        charts_[k]->setProperty("nameKey", "Strip chart");
        stacks_[k] = new QStackedWidget(this);
        stacks_[k]->addWidget(meters_[k]);
        stacks_[k]->addWidget(charts_[k]);
        layout->addWidget(previous_[k], 2 + p, 0);
        layout->addWidget(stacks_[k], 2 + p, 1);
        layout->addWidget(next_[k], 2 + p, 2);
        layout->setRowStretch(2 + p, 1);
        // A change in either chart's plot area realigns both charts, so their time positions line
        // up.
        connect(charts_[k]->chart(), &QChart::plotAreaChanged, this, [this] { alignPlots(); });
        // p is captured by value, so each button steps only its own pane.
        connect(previous_[k], &QPushButton::clicked, this, [this, p] { Step(p, -1); });
        connect(next_[k], &QPushButton::clicked, this, [this, p] { Step(p, 1); });
    }
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(live_.Bar(), 1);
    bottom->addWidget(second_);
    bottom->addWidget(toggle_);
    auto* close = barButton(this, "cmdMetersClose", QString::fromUtf8("✕"));
    bottom->addWidget(close);
    layout->addLayout(bottom, 4, 0, 1, 3);
    // In the tab order, the charts are the stops inside the panes; the meters are not listed.
    OrderTabStops({previous_[0], charts_[0], next_[0], previous_[1], charts_[1], next_[1],
                   live_.Bar(), second_, toggle_, close});
    layout->setColumnStretch(1, 1);
    connect(second_, &QPushButton::clicked, this, [this] { PressSecond(); });
    connect(toggle_, &QPushButton::clicked, this, [this] { ToggleView(); });
    connect(close, &QPushButton::clicked, this, [this] { context_.CloseScreen(*this); });
    // Any change in the session (mark, stop, resume) refreshes the buttons' enabled state and
    // pictures.
    session_.Changed = [this] { showButtons(); };

    // Base size 800×452. initialise reaches this screen only through this callback; nothing else
    // in this file calls it.
    new Resizer(*this, QSize(800, 452), {nullptr, [this] { initialise(); }, nullptr});
    new Balloons(*this, BalloonsOnlyFor({"btntrigger", "btncleartrigger", "btnstop", "btntoggle"}),
                 [this] { return context_.CurrentSettings().Balloons; });
}

ChartsMeters::~ChartsMeters() = default;

// The session has to be opened or continued before panes_.Init, because Init is told whether the
// session is still live. Replay runs last, so a stopped session shows the slider's moment on top
// of the redrawn charts.
void ChartsMeters::initialise() {
    // One recording: the screen below's goes on here, live, marked or stopped for replay.
    if (continued_)
        session_.Continue(*continued_);
    else
        session_.Open();
    panes_.Build(context_.SuperUser());
    panes_.Init(rows_, startView_, start1_, start2_, !session_.Stopped());
    for (int p = 0; p < MeterPanes::kPanes; ++p)
        showPane(p);
    redrawAll();
    if (session_.Stopped())
        Replay(session_.Slider().value);
}

// A negative position means the pane has no item.
bool ChartsMeters::PaneShown(int pane) const {
    return panes_.Position(pane) >= 0;
}

bool ChartsMeters::ChartShown(int pane) const {
    return stacks_[static_cast<std::size_t>(pane)]->currentWidget() ==
           charts_[static_cast<std::size_t>(pane)];
}

// A pane as the model holds it: its item's meter and chart, the view, the buttons.
void ChartsMeters::showPane(int pane) {
    // An item index of 0 stands for no item in the pane. Such a pane is hidden and its setup stops
    // there.
    const auto k = static_cast<std::size_t>(pane);
    const int position = panes_.ItemOf(pane);
    const bool shown = position != 0;
    for (QWidget* control : {static_cast<QWidget*>(stacks_[k]), static_cast<QWidget*>(previous_[k]),
                             static_cast<QWidget*>(next_[k])})
        control->setVisible(shown);
    // A hidden pane gives its height to the other.
    static_cast<QGridLayout*>(layout())->setRowStretch(2 + pane, shown ? 1 : 0);
    if (!shown)
        return;
    const RequestItem& item = context_.Model().Item(position);
    const QString units = context_.Translated(item.Units);
    meters_[k]->SetCaptionText(QString::fromStdString(item.TransText));
    meters_[k]->SetUnitsText(units);
    meters_[k]->setProperty("tag", QString::fromStdString(item.tag));
    meters_[k]->SetValueText("---");
    ChartPane& chart = *charts_[k];
    chart.chart()->setTitle(QString::fromStdString(item.TransText));
    // The chart is emptied before its axis changes. The axis range comes from the panes, converted
    // through the context into the units currently in use.
    chart.Clear();
    chart.SetAxis(panes_.Axis(pane,
                              [this](double value, const std::string& from, const std::string& to) {
                                  return context_.ConvertUnits(value, from, to);
                              }),
                  units, context_.Translated("False"), context_.Translated("True"));
    // Only the lower chart carries the time axis.
    chart.ShowTimeAxis(pane == 1 || !panes_.TwoPanes(), context_.Translated("Time (Seconds)"));
    // A text is shown on the meter in either view.
    const bool charted =
        panes_.CurrentView() == MeterPanes::View::Charts && MeterPanes::Charted(item);
    // The chart page is chosen only in Charts view and only for an item that can be charted; every
    // other case shows the meter.
    stacks_[k]->setCurrentWidget(charted ? static_cast<QWidget*>(charts_[k]) : meters_[k]);
}

// The step buttons are enabled only where the panes allow a step. The second-pane button is
// enabled only while not stopped, and only when there is a pane to remove or more than one browse
// item to offer.
void ChartsMeters::showButtons() {
    live_.Bar()->ShowSession();
    const bool stopped = session_.Stopped();
    for (int p = 0; p < MeterPanes::kPanes; ++p) {
        previous_[static_cast<std::size_t>(p)]->setEnabled(panes_.CanStep(p, -1));
        next_[static_cast<std::size_t>(p)]->setEnabled(panes_.CanStep(p, 1));
    }
    // The pictures show what the buttons do next; without them the stand-in signs do.
    const QString pane = panes_.TwoPanes() ? "/Small/Subtract" : "/Small/Add";
    ThemeButton3(*second_, pane, pane + "_down", pane + "_disabled");
    if (second_->icon().isNull())
        second_->setText(panes_.TwoPanes() ? QString::fromUtf8("−") : "+");
    second_->setAccessibleDescription(panes_.TwoPanes() ? "Minus" : "Plus");
    second_->setEnabled(!stopped && (panes_.TwoPanes() || panes_.BrowseList().size() > 1));
    const bool charts = panes_.CurrentView() == MeterPanes::View::Charts;
    toggle_->setText(context_.Translated(charts ? "ShowMeters" : "ShowCharts"));
    const QString view = charts ? "/Small/Meter" : "/Small/Chart";
    ThemeButton(*toggle_, view, view + "_down");
    toggle_->setAccessibleDescription(charts ? "Meter" : "Graph");
}

void ChartsMeters::clearCharts() {
    for (ChartPane* chart : charts_)
        chart->Clear();
}

// Two stacked charts start their plots at the same x, whatever the width of their value
// labels, so that one moment sits above the other.
void ChartsMeters::alignPlots() {
    // PlotLeft leaves out the current indent. Example: plots at 40 and 55 give indents of 15 and
    // 0. When the margin change re-emits plotAreaChanged, the same indents come out, and
    // SetLeftIndent returns early, so the alignment settles.
    const bool two = panes_.TwoPanes();
    const double left =
        two ? std::max(charts_[0]->PlotLeft(), charts_[1]->PlotLeft()) : charts_[0]->PlotLeft();
    for (ChartPane* chart : charts_)
        chart->SetLeftIndent(two ? left - chart->PlotLeft() : 0);
}

// The panes' charts drawn again from the recording as it stands, and the buttons.
void ChartsMeters::redrawAll() {
    // The charts are cleared before redrawing so no old points remain; the buttons come last.
    clearCharts();
    redrawCharts();
    showButtons();
}

// The panes' charts drawn again from the recording, oldest entry first (after a units
// switch converted it).
void ChartsMeters::redrawCharts() {
    // Once the ring has wrapped, the code takes Count as the oldest slot and reads from there to
    // the end, then from 0 up to Count-1; an unwrapped ring is read from 0 to Count-1.
    const RecordBuffer& ring = context_.Recorder().Recording();
    const int count = ring.Wrapped() ? RecordBuffer::kEntries : ring.Count();
    const int first = ring.Wrapped() ? ring.Count() : 0;
    for (int n = 0; n < count; ++n) {
        const RecordEntry& entry = ring.At((first + n) % RecordBuffer::kEntries);
        for (int pane = 0; pane < MeterPanes::kPanes; ++pane) {
            // An entry feeds every pane whose item it belongs to and skips the others.
            if (panes_.ItemOf(pane) != entry.ItemIndex)
                continue;
            bool cleared = false;
            const std::vector<ChartPoint> points =
                panes_.Chart(pane, entry.Value, entry.TimeStamp, cleared);
            ChartPane& chart = *charts_[static_cast<std::size_t>(pane)];
            if (cleared)
                chart.Clear();
            // Appending without follow leaves the time axis alone; ShowRecorded below flushes the
            // points and sets the window once for all of them.
            chart.Append(points, false);
        }
    }
    // The window the display shows: the newest seconds while live, the slider's when stopped.
    const double seconds = session_.Stopped() || ring.Empty() ? session_.Slider().value
                                                              : ring.Newest().TimeStamp / 1000.0;
    for (ChartPane* chart : charts_)
        chart->ShowRecorded(MeterPanes::TimeWindow(seconds));
}

// One entry for each pane, with 0 for a pane that shows nothing.
std::vector<int> ChartsMeters::ShownItems() const {
    std::vector<int> shown;
    for (int p = 0; p < MeterPanes::kPanes; ++p)
        shown.push_back(panes_.ItemOf(p));
    return shown;
}

void ChartsMeters::BlankValues() {
    for (TextMeter* shown : meters_)
        shown->SetValueText("---");
    panes_.BreakTraces();
}

// Choosing an item during replay resumes live recording first. Every pane is then rebuilt and the
// charts are redrawn from the recording.
void ChartsMeters::showItem(int pane, int position) {
    if (session_.Stopped())
        Resume();
    panes_.Show(pane, position);
    for (int p = 0; p < MeterPanes::kPanes; ++p)
        showPane(p);
    redrawAll();
}

// A negative target means there is nothing to step to, and the pane stays as it is.
void ChartsMeters::Step(int pane, int direction) {
    if (const int target = panes_.StepTarget(pane, direction); target >= 0)
        showItem(pane, target);
}

// Unlike showPane, this switches only the stack pages, so the charts keep their points. The
// position is checked against 0 before the model is asked for the item.
void ChartsMeters::ToggleView() {
    panes_.Toggle();
    for (int p = 0; p < MeterPanes::kPanes; ++p) {
        const auto k = static_cast<std::size_t>(p);
        const int position = panes_.ItemOf(p);
        const bool charted = panes_.CurrentView() == MeterPanes::View::Charts && position != 0 &&
                             MeterPanes::Charted(context_.Model().Item(position));
        stacks_[k]->setCurrentWidget(charted ? static_cast<QWidget*>(charts_[k]) : meters_[k]);
    }
    showButtons();
    // A stopped display shows the recording at the slider in the new view.
    if (session_.Stopped())
        Replay(session_.Slider().value);
}

// With two panes, the button removes the second. Otherwise it offers the candidates, which are
// indexes into the browse list, in a modal list; a choice there is 1-based.
void ChartsMeters::PressSecond() {
    if (panes_.TwoPanes()) {
        panes_.RemoveSecond();
        showPane(0);
        showPane(1);
        showButtons();
        return;
    }
    const std::vector<int> candidates = panes_.SecondCandidates();
    if (candidates.empty()) {
        context_.ShowMessage(context_.Texts().Translate("NoItemsAvail"), 0, true);
        return;
    }
    ItemSelectWindow window;
    MenuList& list = window.List();
    list.SetTitle(context_.Translated("Select2ndDataItem"));
    for (const int position : candidates)
        list.AddItem(QString::fromStdString(
            context_.Model()
                .Item(panes_.BrowseList()[static_cast<std::size_t>(position)])
                .TransText));
    connect(&list, &MenuList::Chosen, &window,
            [this, &window, &candidates](int chosen, const QString& text) {
                window.close();
                // The quit entry and numbers outside 1..size are ignored.
                if (!IsQuitChoice(text) && chosen >= 1 &&
                    chosen <= static_cast<int>(candidates.size()))
                    ChooseSecond(candidates[static_cast<std::size_t>(chosen - 1)]);
            });
    window.FitToList();
    window.exec();
}

void ChartsMeters::ChooseSecond(int position) {
    // A negative position, or the item pane 0 already shows, leaves the panes as they are.
    if (position < 0 || position == panes_.Position(0))
        return;
    showItem(1, position);
}

void ChartsMeters::GotData(const ShownValue& value, RequestItem& item, int32_t ts) {
    // Every value reaches the live part first, whether or not any pane shows its item.
    live_.OfferValue(value, item);
    const int pane = panes_.PaneOf(item);
    if (pane < 0)
        return;
    const auto k = static_cast<std::size_t>(pane);
    meters_[k]->SetValueText(QString::fromStdString(ShownText(value, context_.Texts())));
    // A screen reader describes the chart by its item's newest reading; without one
    // listening, nothing is spent on it.
    if (QAccessible::isActive())
        charts_[k]->setAccessibleDescription(
            QAccessible::queryAccessibleInterface(meters_[k])->text(QAccessible::Name));
    bool cleared = false;
    // Chart can ask for the pane's chart to be emptied before the new points go on. The time axis
    // follows only while the session is live.
    const std::vector<ChartPoint> points = panes_.Chart(pane, value, ts, cleared);
    if (cleared)
        charts_[k]->Clear();
    charts_[k]->Append(points, !session_.Stopped());
}

void ChartsMeters::GotFaultCodes(int, const std::string& list) {
    live_.OfferFaultCodes(list);
}

bool ChartsMeters::KeyHandler(int key, bool alt) {
    const bool modal = QApplication::activeModalWidget() != nullptr;
    // Alt targets pane 1, but only when two panes are shown.
    const int pane = alt && panes_.TwoPanes() ? 1 : 0;
    switch (key) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (modal)
            return false;
        // PageUp in Charts view and PageDown in Meters view press the toggle; the other two cases
        // do nothing but are still handled. While a modal window is open, the key is passed on.
        if ((key == Qt::Key_PageUp) == (panes_.CurrentView() == MeterPanes::View::Charts))
            toggle_->click();
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        // The press goes through the button, so a hidden or disabled button does nothing; the key
        // counts as handled either way.
        QPushButton* button = key == Qt::Key_Left ? PreviousButton(pane) : NextButton(pane);
        if (button->isVisible() && button->isEnabled())
            button->click();
        return true;
    }
    case Qt::Key_Plus:
    // '=' is accepted as well as '+', so the key works without Shift.
    case Qt::Key_Equal:
        if (second_->isEnabled() && !panes_.TwoPanes())
            second_->click();
        return true;
    case Qt::Key_Minus:
        if (second_->isEnabled() && panes_.TwoPanes())
            second_->click();
        return true;
    default:
        return false;
    }
}

void ChartsMeters::Mark() {
    session_.Mark();
}

void ChartsMeters::Stop() {
    session_.Stop();
}

void ChartsMeters::Resume() {
    // The session resumes first; then the panes restart, the old traces are cleared and the meters
    // show "---" until fresh values come in.
    session_.Resume(context_.Recorder().Trigger().TriggerArmed, MeterPanes::kPanes);
    panes_.Restart();
    clearCharts();
    BlankValues();
    showButtons();
}

void ChartsMeters::Replay(double seconds) {
    // The charts are redrawn only in Charts view; the meters follow the slider in both views,
    // showing "---" where a pane has no value at that moment.
    if (panes_.CurrentView() == MeterPanes::View::Charts) {
        const TimeSpan span = MeterPanes::TimeWindow(seconds);
        for (ChartPane* chart : charts_)
            chart->ShowRecorded(span);
    }
    // Meters follow the slider in either view: a text item shows on its meter.
    const auto shown = panes_.Replay(session_, seconds);
    for (int p = 0; p < MeterPanes::kPanes; ++p) {
        const auto& value = shown[static_cast<std::size_t>(p)];
        Meter(p)->SetValueText(value ? QString::fromStdString(ShownText(*value, context_.Texts()))
                                     : "---");
    }
}

void ChartsMeters::UnitsToggled() {
    for (int p = 0; p < MeterPanes::kPanes; ++p)
        showPane(p);
    // The recording, converted by the switch, drawn again in the new units.
    redrawAll();
    // Stopped, the meters and charts return to the slider's moment in the new units.
    if (session_.Stopped())
        Replay(session_.Slider().value);
}

void ChartsMeters::LinkStatusShown(bool connected, const QString& statusText) {
    live_.ShowLink(connected, statusText);
}

void ChartsMeters::Unloading() {
    // The screen below goes on with the recording as this one leaves it.
    if (continued_)
        continued_->Continue(session_);
    context_.Polling().StopAllItems();
}

void ChartsMeters::ComposeReport(Report& report) {
    report.titleKey = "frmBigMeter";
    std::vector<ChartPane*> charts;
    ReportMeterBox box;
    for (int pane = 0; pane < MeterPanes::kPanes; ++pane) {
        // Panes with no item are left out of both the charts and the meter box.
        if (!PaneShown(pane))
            continue;
        charts.push_back(Chart(pane));
        box.panes.push_back(
            {Meter(pane)->CaptionText(), Meter(pane)->ValueText(), Meter(pane)->UnitsText()});
    }
    // When pane 0 shows its meter, the report gets the meters' texts instead of a picture.
    if (!ChartShown(0)) {
        report.blocks.push_back(box);
        return;
    }
    // The charts themselves, as tall on paper as on the screen for their width.
    double height = 0;
    for (const ChartPane* chart : charts)
        height += chart->height();
    ReportPicture picture;
    // Example: charts 200 and 150 px high with the first 700 px wide give an aspect of 0.5. The
    // max with 1 keeps a zero width from dividing by zero.
    picture.aspect = height / std::max(1, charts.front()->width());
    picture.paint = [charts, height](QPainter& painter, const QRectF& target) {
        double top = target.top();
        for (ChartPane* chart : charts) {
            // Each chart gets its share of the target's height, so 200 and 150 take 4/7 and 3/7 of
            // it.
            const double share = target.height() * chart->height() / height;
            chart->RenderForPrint(painter, QRectF(target.left(), top, target.width(), share));
            top += share;
        }
    };
    report.blocks.push_back(picture);
}

} // namespace tolvar
