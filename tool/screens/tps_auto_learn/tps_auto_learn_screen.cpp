// SPDX-License-Identifier: GPL-3.0-or-later
#include "tps_auto_learn/tps_auto_learn_screen.h"

#include "binding/screen_services.h"
#include "display/text_meter.h"
#include "items/item_model.h"
#include "recording/screen_heading.h"
#include "settings/debug_bits.h"
#include "windows/screen_context.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTextStream>

namespace tolvar {

namespace {

// The lamps' label keys and object names, in the order AutoLearnLamps holds them.
constexpr std::array<std::pair<const char*, const char*>, 6> kLamps = {{
    {"ledWarmUp", "Warm Up Mode"},
    {"ledAfterStart", "Start Up Mode"},
    {"ledLambdaWarm", "Lambda Ready"},
    {"ledClosedLoop", "Closed Loop"},
    {"ledDK1RPM", "TPS/RPM"},
    {"ledDelays", "Stablization"},
}};

// Maps a procedure colour to the style-sheet colour name that ShowStatus puts into the status box.
// Green becomes "lime". White, and any value not listed, falls through to "white".
QString colourName(AutoLearnColour colour) {
    switch (colour) {
    case AutoLearnColour::Yellow:
        return "yellow";
    case AutoLearnColour::Red:
        return "red";
    case AutoLearnColour::Green:
        return "lime";
    case AutoLearnColour::White:
        break;
    }
    return "white";
}

double numberOf(const ShownValue& value) {
    if (const auto* number = std::get_if<double>(&value))
        return *number;
    if (const auto* flag = std::get_if<bool>(&value))
        return *flag ? 1 : 0;
    if (const auto* whole = std::get_if<int64_t>(&value))
        return static_cast<double>(*whole);
    // Formatted by the item's format, with the language's decimal comma.
    return QString::fromStdString(std::get<std::string>(value)).replace(',', '.').toDouble();
}

// The tool's state folder, where its logs go.
QString stateFolder() {
    // A non-empty XDG_STATE_HOME is used as it stands; otherwise the home folder's .local/state is
    // used. "/tolvar" is appended in both cases, so a home of H with the variable unset gives
    // H/.local/state/tolvar.
    const QString state = qEnvironmentVariable("XDG_STATE_HOME");
    return (state.isEmpty() ? QDir::homePath() + "/.local/state" : state) + "/tolvar";
}

} // namespace

// learn_ gets this screen as its AutoLearnPort, so the procedure drives the screen through the
// private overrides. Members are built in declaration order, which puts learn_ before the widget
// pointers. The procedure is therefore only started by the Start() call at the end, once every
// widget those callbacks touch exists.
TpsAutoLearnScreen::TpsAutoLearnScreen(ScreenContext& context)
    : ScreenWindow("frmMSE11TPSAutoLearn"), context_(context),
      learn_(context.Texts(), *this, DebugExtraDisplays(context.DebugBits())),
      rpm_(new TextMeter(this)), status_(new QLabel(this)), forceLog_(new QPushButton(this)),
      debugTag_(new QLabel(this)), debugValue_(new QLabel(this)) {
    setProperty("tag", "TPSAutoLearn");
    setWindowTitle("TPS Auto-Learn");
    auto* layout = new QGridLayout(this);
    // The title spans both columns of row 0: the meter on the left and the lamps on the right.
    layout->addWidget(MakeScreenTitle(*this, "Label1", "[TPSAutoLearn]"), 0, 0, 1, 2);

    rpm_->setObjectName("TextMeter1");
    rpm_->setProperty("nameKey", "Engine speed meter");
    rpm_->SetCaptionText(context.Translated("RPM"));
    // The units text is set only when the model has an "RPM" item; without one the meter shows its
    // caption and value alone.
    if (const RequestItem* item = context.Model().FindItemByTag("RPM"))
        rpm_->SetUnitsText(QString::fromStdString(item->Units));
    rpm_->SetMeterColor(Qt::cyan);
    layout->addWidget(rpm_, 1, 0);

    auto* lampBox = new QGridLayout;
    // The six lamps fill a three-row, two-column grid: lamp k goes to row k/2, column k%2, so k =
    // 5 lands in row 2, column 1. Index k is the same in kLamps, lamps_ and ShowLamps, which is
    // what ties each label to its flag.
    for (std::size_t k = 0; k < kLamps.size(); ++k) {
        auto* lamp = new QLabel(context.Translated(kLamps[k].second), this);
        lamp->setObjectName(kLamps[k].first);
        lamp->setAlignment(Qt::AlignCenter);
        lamp->setMinimumHeight(48);
        lamps_[k] = lamp;
        lampBox->addWidget(lamp, static_cast<int>(k / 2), static_cast<int>(k % 2));
    }
    layout->addLayout(lampBox, 1, 1);

    status_->setObjectName("txtStatus");
    status_->setProperty("nameKey", "Auto-learn status");
    status_->setWordWrap(true);
    status_->setAlignment(Qt::AlignCenter);
    status_->setMinimumHeight(160);
    status_->setFrameShape(QFrame::Box);
    QFont big = status_->font();
    big.setPointSize(20);
    status_->setFont(big);
    layout->addWidget(status_, 2, 0, 1, 2);

    auto* buttons = new QHBoxLayout;
    forceLog_->setObjectName("cmdForceLog");
    forceLog_->setProperty("tag", "[Force Log]");
    // Force Log is offered only when the debug bits turn on the extra displays; the raw-item
    // controls below follow the same flag.
    forceLog_->setVisible(DebugExtraDisplays(context.DebugBits()));
    auto* close = new QPushButton(QString::fromUtf8("✕"), this);
    close->setObjectName("cmdAutoLearnClose");
    close->setProperty("tag", "[ ]");
    buttons->addWidget(forceLog_);
    // Debug mode: a raw item of the controller, chosen by position, and its value.
    const bool debug = DebugExtraDisplays(context.DebugBits());
    auto* rawItem = new QSpinBox(this);
    rawItem->setObjectName("HScroll1");
    rawItem->setProperty("nameKey", "Raw item");
    // The spin box can pick only positions between the procedure's first and last debug positions.
    rawItem->setRange(TpsAutoLearn::kFirstDebugPosition, TpsAutoLearn::kLastDebugPosition);
    debugTag_->setObjectName("lblDebugTag");
    debugValue_->setObjectName("lblDebugValue");
    for (QWidget* aid : std::initializer_list<QWidget*>{rawItem, debugTag_, debugValue_}) {
        aid->setVisible(debug);
        buttons->addWidget(aid);
    }
    // Each position the user picks is passed straight to the procedure; the tag and value it shows
    // come back through ShowDebugItem and ShowDebugValue.
    connect(rawItem, &QSpinBox::valueChanged, this,
            [this](int position) { learn_.SelectDebugItem(position); });
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons, 3, 0, 1, 2);
    // Row 2, the status box, takes any spare height when the window grows.
    layout->setRowStretch(2, 1);

    // Force Log writes the procedure's whole debug log, replacing whatever AutoLearn.log held
    // before.
    connect(forceLog_, &QPushButton::clicked, this, [this] { writeLog(learn_.DebugLog()); });
    connect(close, &QPushButton::clicked, this, [this] { context_.ShowStartScreen(); });
    // This comes last so that every callback the procedure makes finds its widgets built and
    // connected.
    learn_.Start();
}

// The procedure gets the item's ID and tag with the value reduced to a double by numberOf; the
// third argument is not used.
void TpsAutoLearnScreen::GotData(const ShownValue& value, RequestItem& item, int32_t) {
    learn_.GotData(item.ID, item.tag, numberOf(value));
}

void TpsAutoLearnScreen::GotFaultCodes(int, const std::string& list) {
    // The raw fault-code list is first matched against the model's code tags, and only the matches
    // reach the procedure.
    learn_.GotCodes(MatchCodeTags(context_.Model(), list));
}

void TpsAutoLearnScreen::CommStatus(int32_t status) {
    learn_.CommStatus(status);
}

// Leaving the screen stops every polled item and empties the procedure's debug log.
void TpsAutoLearnScreen::Unloading() {
    context_.Polling().StopAllItems();
    learn_.ClearDebugLog();
}

// Polling requests from the procedure go to the shared polling service, always with -1 as the
// second argument.
void TpsAutoLearnScreen::StartItem(const std::string& tag, int16_t id) {
    context_.Polling().StartItem(tag, -1, id);
}

void TpsAutoLearnScreen::StopItem(const std::string& tag) {
    context_.Polling().StopItem(tag, -1);
}

void TpsAutoLearnScreen::SendCommand(int16_t command) {
    context_.Commands().SendCommand(command);
}

void TpsAutoLearnScreen::ShowStatus(const std::string& text, AutoLearnColour colour) {
    status_->setText(QString::fromStdString(text));
    // The text colour comes from colourName and always sits on a black background, so yellow, red,
    // lime and white stay readable.
    status_->setStyleSheet(QString("color: %1; background: black;").arg(colourName(colour)));
    // What the technician is to do next is read out as it changes.
    QAccessibleEvent changed(status_, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}

void TpsAutoLearnScreen::ShowLamps(const AutoLearnLamps& lamps) {
    // The flags are listed in kLamps order so that lit[k] belongs to lamps_[k].
    const std::array<bool, 6> lit = {lamps.warmUp,     lamps.afterStart, lamps.lambdaReady,
                                     lamps.closedLoop, lamps.tpsRpm,     lamps.delays};
    for (std::size_t k = 0; k < lit.size(); ++k) {
        QLabel* lamp = lamps_[k];
        lamp->setStyleSheet(lit[k] ? "background: #1ec81e; color: black; border-radius: 8px;"
                                   : "background: #3a3a3a; color: #c8c8c8; border-radius: 8px;");
        // The accessible name carries the state as words, e.g. "Closed Loop: True" after
        // translation, since the colour alone tells a screen reader nothing.
        lamp->setAccessibleName(context_.Translated(kLamps[k].second) + ": " +
                                context_.Translated(lit[k] ? "True" : "False"));
    }
}

void TpsAutoLearnScreen::ShowRpm(double value) {
    // The speed is shown rounded to a whole number, so 812.6 appears as "813".
    rpm_->SetValueText(QString::number(value, 'f', 0));
}

void TpsAutoLearnScreen::DebugLogChanged(const std::vector<std::string>& lines) {
    writeLog(lines);
}

void TpsAutoLearnScreen::ShowDebugItem(const std::string& tag) {
    debugTag_->setText(QString::fromStdString(tag));
}

void TpsAutoLearnScreen::ShowDebugValue(double value) {
    debugValue_->setText(QString::number(value));
}

// Each call creates the state folder if needed, then truncates and rewrites AutoLearn.log, so the
// file holds only the latest set of lines. When the file cannot be opened the lines are dropped
// without notice.
void TpsAutoLearnScreen::writeLog(const std::vector<std::string>& lines) {
    const QString folder = stateFolder();
    QDir().mkpath(folder);
    QFile file(folder + "/AutoLearn.log");
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return;
    QTextStream out(&file);
    for (const std::string& line : lines)
        out << QString::fromStdString(line) << '\n';
}

} // namespace tolvar
