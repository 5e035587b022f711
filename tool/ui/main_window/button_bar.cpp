// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's button bar: two rows of function-key buttons beside the vehicle button
// and the communication status.
#include "main_window/button_bar.h"

#include "display/accessible_controls.h"
#include "main_window/comm_status.h"
#include "main_window/main_window.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QResizeEvent>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QVBoxLayout>

#include <algorithm>

namespace tolvar {

namespace {

// Describes one bar button: its role as the key in buttons_, its object name and whether it is
// checkable.
struct ButtonSpec {
    BarButton which;
    // A button tagged "[ ]" gets its balloon from the translation of this object name in
    // TranslateForm, so the name also serves as the balloon's text key.
    const char* name;
    // Checkable buttons report `toggled` to navigationToggled. The others act on `clicked`, which
    // is connected at the end of buildBar.
    bool toggle;
};

// In key order, F1 to F12: the first row holds F1 to F6, the second F7 to F12.
const ButtonSpec kButtons[] = {
    {BarButton::DTC, "cwbDTC", true},
    {BarButton::Data, "cwbData", true},
    {BarButton::SensorData, "cwbSensorData", true},
    {BarButton::Snapshot, "cwbSnapshot", true},
    {BarButton::TPSInit, "cwbTPSInit", false},
    {BarButton::CustomerInfo, "cwbCustomerInfo", true},
    {BarButton::Config, "cwbConfig", true},
    {BarButton::Print, "cwbPrint", false},
    {BarButton::Manuals, "cwbManuals", true},
    {BarButton::Units, "cmdUnits", false},
    {BarButton::Help, "cwbHelp", false},
    {BarButton::Exit, "btnExit", false},
};
// The twelve entries fill two rows of six: each button goes in grid row position / 6 and column
// position % 6, so F7 lands at row 1, column 0.
constexpr int kButtonsPerRow = 6;
constexpr int kMargin = 4;
// Bounds for the square icon side that resizeEvent computes from the bar's height.
constexpr int kSmallestIcon = 16;
constexpr int kLargestIcon = 48;

} // namespace

// Tries every split between words and keeps the one whose wider line is narrowest. For "Sensor
// Data Display", "Sensor" / "Data Display" competes with "Sensor Data" / "Display". The words are
// rejoined with single spaces, so runs of spaces collapse. With one word or none the loop does not
// run, and the caption comes back unchanged.
QString TwoLineCaption(const QString& caption, const QFontMetrics& metrics) {
    const QStringList words = caption.split(' ', Qt::SkipEmptyParts);
    QString best = caption;
    int bestWidth = -1;
    for (int split = 1; split < words.size(); ++split) {
        const QString first = words.mid(0, split).join(' ');
        const QString second = words.mid(split).join(' ');
        const int width =
            std::max(metrics.horizontalAdvance(first), metrics.horizontalAdvance(second));
        // Only a strictly narrower split replaces the best one, so among equal widths the earliest
        // split (the shortest first line) wins.
        if (bestWidth < 0 || width < bestWidth) {
            bestWidth = width;
            best = first + '\n' + second;
        }
    }
    return best;
}

BarToolButton::BarToolButton(QWidget* parent) : QToolButton(parent) {
    // Picture above caption by default; the vehicle button switches itself to text beside the
    // icon.
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Tab focus only, so a mouse click does not take the focus away from the open screen.
    setFocusPolicy(Qt::TabFocus);
}

// The key name changes the shown caption and so the size hint; the layout is told the geometry
// changed, and the button is repainted.
void BarToolButton::SetKeyName(const QString& keyName) {
    keyName_ = keyName;
    updateGeometry();
    update();
}

QString BarToolButton::ShownCaption() const {
    // The key name is added only to what is measured and drawn; text() keeps the bare caption.
    // Text "°F" with key "F10" shows as "°F (F10)", which TwoLineCaption then splits at its single
    // space.
    const QString caption = keyName_.isEmpty() ? text() : text() + " (" + keyName_ + ")";
    return TwoLineCaption(caption, fontMetrics());
}

QSize BarToolButton::sizeHint() const {
    QStyleOptionToolButton option;
    initStyleOption(&option);
    const QFontMetrics metrics = fontMetrics();
    // Measures the two-line shown caption, not text(), and adds one space's width on each side
    // (two spaces in total) as horizontal padding.
    const QSize text =
        metrics.size(0, ShownCaption()) + QSize(2 * metrics.horizontalAdvance(' '), 0);
    const QSize icon = option.iconSize;
    // Stacks icon and caption with a 4-pixel gap: side by side for text beside the icon, one above
    // the other otherwise. The style then adds its frame around that content size.
    const QSize contents =
        toolButtonStyle() == Qt::ToolButtonTextBesideIcon
            ? QSize(icon.width() + 4 + text.width(), std::max(icon.height(), text.height()))
            : QSize(std::max(icon.width(), text.width()), icon.height() + 4 + text.height());
    return style()->sizeFromContents(QStyle::CT_ToolButton, &option, contents, this);
}

void BarToolButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // Draws the same shown caption that sizeHint measured, so the painted text fits the size the
    // layout gave the button.
    option.text = ShownCaption();
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
}

void MainWindow::buildBar() {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->setSpacing(kMargin);
    // The window's size comes from the screen area; the pictures follow its height.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    auto* grid = new QGridLayout;
    grid->setSpacing(kMargin);
    int position = 0;
    for (const ButtonSpec& spec : kButtons) {
        auto* button = new BarToolButton(this);
        button->setObjectName(spec.name);
        // The "[ ]" tag leads TranslateForm to set the button's "tag" (its balloon) from the
        // translation of its object name, not to change its caption.
        button->setProperty("tag", "[ ]");
        button->setCheckable(spec.toggle);
        button->setProperty(kScreenButtonProperty, true);
        // The caption starts as the function key's name, F1 to F12 by position; the Units caption
        // is replaced later by ApplyUnitsPictures.
        button->setText(QString("F%1").arg(position + 1));
        // The units button's caption is the unit it switches to: it names its key as well.
        if (spec.which == BarButton::Units)
            button->SetKeyName(QKeySequence(Qt::Key_F10).toString(QKeySequence::NativeText));
        // Button() looks roles up in this map, so each role used elsewhere must be inserted here.
        buttons_.insert(spec.which, button);
        grid->addWidget(button, position / kButtonsPerRow, position % kButtonsPerRow);
        ++position;
        // The role is copied into a local variable so that the lambda captures the value, not the
        // loop's reference to the spec.
        const BarButton which = spec.which;
        if (spec.toggle)
            connect(button, &QToolButton::toggled, this,
                    [this, which](bool pressed) { navigationToggled(which, pressed); });
    }
    // The grid gets four parts of the spare width for each one the side column gets.
    layout->addLayout(grid, 4);

    auto* side = new QVBoxLayout;
    side->setSpacing(2);
    auto* vehicle = new BarToolButton(this);
    vehicle->setObjectName("BtnECUToggle");
    vehicle->setProperty("tag", "[ ]");
    vehicle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    const QString key = QKeySequence(kVehicleMenuKey).toString(QKeySequence::NativeText);
    vehicle->SetKeyName(key);
    // "keyNote" holds the key name that EnableButton puts back into the balloon while the button
    // is available; "balloonNote" starts with the same value.
    vehicle->setProperty("keyNote", key);
    vehicle->setProperty("balloonNote", key);
    buttons_.insert(BarButton::ECUToggle, vehicle);
    side->addWidget(vehicle, 1);
    statusText_ = new QLabel("Communications Status", this);
    statusText_->setObjectName("lblStatusText");
    statusText_->setProperty("tag", "[Communications Status]");
    // Lets MainWindow::eventFilter see a double-click on this caption, which toggles super-user
    // mode when the last key seen had Alt held.
    statusText_->installEventFilter(this);
    side->addWidget(statusText_);
    status_ = new QLabel(this);
    status_->setObjectName("lblStatus");
    status_->setIndent(8);
    QFont bold = status_->font();
    bold.setBold(true);
    // The status text is bold and 1.4 times the base point size.
    bold.setPointSizeF(bold.pointSizeF() * 1.4);
    status_->setFont(bold);
    side->addWidget(status_);
    auto* flags = new QHBoxLayout;
    super_ = new QLabel("SUPER USER", this);
    super_->setObjectName("lblSuper");
    super_->setStyleSheet("color: #ffff00;");
    // The super-user flag starts hidden; ToggleSuper shows and hides it.
    super_->hide();
    debug_ = new QLabel("DEBUG MODE", this);
    debug_->setObjectName("lblDebugMode");
    debug_->setStyleSheet("color: #ff8000;");
    debug_->hide();
    flags->addWidget(super_);
    flags->addWidget(debug_);
    side->addLayout(flags);
    layout->addLayout(side, 1);

    // Buttons that are not checkable act on `clicked`; the vehicle button opens the vehicle menu
    // the same way.
    connect(Button(BarButton::TPSInit), &QAbstractButton::clicked, this,
            [this] { openSpecialTests(); });
    connect(Button(BarButton::Print), &QAbstractButton::clicked, this, [this] { printReport(); });
    connect(Button(BarButton::Units), &QAbstractButton::clicked, this, [this] { ToggleUnits(); });
    connect(Button(BarButton::Help), &QAbstractButton::clicked, this, [this] { openHelp(); });
    connect(Button(BarButton::Exit), &QAbstractButton::clicked, this, [this] { PressExit(); });
    connect(vehicle, &QAbstractButton::clicked, this, [this] { PressVehicleMenu(); });
}

void MainWindow::fixStatusWidth() {
    // The status column keeps one width whatever the status says, so that the buttons keep
    // theirs: the widest status on one line, or on two where the buttons leave too little.
    QStringList tags = {"[ReflashMode]", "[NoPortSelected]", "[NoCSConnection]", "[BPS]",
                        StatusLabelFor(ecuCommOK, false).tag};
    for (const int32_t status :
         std::initializer_list<int32_t>{ecuReady, ecuNoCableOrPower, ecuNoComm, ecuInitializing,
                                        ecuCommOK, ecuCommLost, ecuRunSwitchOff, ecuFinished, -1})
        tags << StatusLabelFor(status).tag;
    const QFontMetrics metrics = status_->fontMetrics();
    int oneLine = 0;
    int twoLines = 0;
    for (const QString& tag : tags) {
        // Strips the brackets before translating: "[BPS]" becomes the key "BPS".
        const QString text = Translate(tag.mid(1, tag.size() - 2));
        oneLine = std::max(oneLine, metrics.horizontalAdvance(text));
        twoLines = std::max(twoLines, metrics.size(0, TwoLineCaption(text, metrics)).width());
    }
    // The label's width beyond its text: indent, margins and frame on both sides, plus 2 pixels of
    // slack.
    const int chrome = status_->indent() + 2 * status_->margin() + 2 * status_->frameWidth() + 2;
    status_->setWordWrap(true);
    // Wrapping allows the two-line form. The Ignored horizontal policy keeps the label's own text
    // hint from widening the column, so the minimum width set below decides it.
    status_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    int buttons = 0;
    // For each of the six columns, takes the wider of its two buttons' hints plus one spacing;
    // this sum is the width the grid needs.
    for (int column = 0; column < kButtonsPerRow; ++column) {
        int widest = 0;
        for (std::size_t at = static_cast<std::size_t>(column); at < std::size(kButtons);
             at += kButtonsPerRow)
            widest = std::max(widest, Button(kButtons[at].which)->sizeHint().width());
        buttons += widest + kMargin;
    }
    // What the window leaves for the status text after the grid, the three margins around and
    // between the columns, and the label's own chrome.
    const int left = width() - buttons - 3 * kMargin - chrome;
    // Picks a width between the widest two-line status and the widest one-line status, using the
    // space left when it falls between them. For example, with one line at 300, two lines at 160
    // and 200 left, the result is 200. With 100 left it is 160, and with 400 left it is 300.
    status_->setMinimumWidth(chrome + std::min(oneLine, std::max(twoLines, left)));
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Two rows of buttons share the bar's height: the pictures take what the captions
    // leave.
    QToolButton* sample = static_cast<QToolButton*>(Button(BarButton::DTC));
    // The part of a button's height that the picture does not take (caption, gap and frame),
    // measured on the F1 button.
    const int chrome = sample->sizeHint().height() - sample->iconSize().height();
    // Two rows share the height less three margins (top, between the rows, bottom). A 130-pixel
    // bar gives (130 - 12) / 2 = 59; with chrome of 40 the side is 19, and it is kept within 16 to
    // 48.
    const int row = (height() - 3 * kMargin) / 2;
    const int side = std::clamp(row - chrome, kSmallestIcon, kLargestIcon);
    for (const ButtonSpec& spec : kButtons)
        static_cast<QToolButton*>(Button(spec.which))->setIconSize(QSize(side, side));
    // The vehicle button is not in kButtons, so it is sized here separately.
    static_cast<QToolButton*>(Button(BarButton::ECUToggle))->setIconSize(QSize(side, side));
    // New icon sizes change the buttons' hints, so the status column's width is recomputed
    // afterwards.
    fixStatusWidth();
}

} // namespace tolvar
