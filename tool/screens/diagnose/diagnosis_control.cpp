// SPDX-License-Identifier: GPL-3.0-or-later
#include "diagnose/diagnosis_control.h"

#include "diagnosis/chart_runner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvar {

namespace {

// Light enough to read on the dark theme.
const QColor kInRange(0x81, 0xc7, 0x84);
// The live line's text colours: kInRange when the runner reports the value within range,
// kOutOfRange when it reports it outside. With no verdict, Refresh keeps this widget's own text
// colour.
const QColor kOutOfRange(0xff, 0x8a, 0x80);

} // namespace

// Builds the title, step text, live line and button row from top to bottom, and wires each answer
// button straight to the runner. Only a reference to the runner is kept, so the runner must
// outlive this widget. The closing Refresh makes the first view match the runner before it reports
// any change.
DiagnosisControl::DiagnosisControl(ChartRunner& runner, QWidget* parent)
    : QWidget(parent), runner_(runner), title_(new QLabel(this)), step_(new QPlainTextEdit(this)),
      live_(new QLineEdit(this)) {
    setObjectName("VKTDiag");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    title_->setObjectName("lblChart");
    QFont big = title_->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    title_->setFont(big);
    title_->setWordWrap(true);
    layout->addWidget(title_);
    step_->setObjectName("txtStep");
    step_->setReadOnly(true);
    step_->setFocusPolicy(Qt::TabFocus);
    step_->setProperty("nameKey", "DiagStep");
    QFont large = step_->font();
    large.setPointSizeF(large.pointSizeF() * 1.3);
    step_->setFont(large);
    layout->addWidget(step_, 1);
    live_->setObjectName("txtLive");
    live_->setReadOnly(true);
    live_->setFocusPolicy(Qt::TabFocus);
    live_->setProperty("nameKey", "DiagLive");
    live_->setFont(large);
    layout->addWidget(live_);
    auto* buttons = new QHBoxLayout;
    // Each button gets this widget as parent and joins the row in call order. The row reads Yes,
    // No, Next, a stretch, then Back and the picture button at the right. The tag holds the key in
    // brackets, e.g. "[Yes]".
    auto button = [this, buttons](const char* name, const char* key) {
        auto* b = new QPushButton(this);
        b->setObjectName(name);
        b->setProperty("tag", QString("[") + key + "]");
        b->setFocusPolicy(Qt::TabFocus);
        b->setMinimumSize(110, 40);
        buttons->addWidget(b);
        return b;
    };
    yes_ = button("cmdYes", "Yes");
    no_ = button("cmdNo", "No");
    next_ = button("cmdNext", "Next");
    buttons->addStretch();
    back_ = button("cmdBack", "Back");
    // This constructor connects no click handler to the picture button; PictureButton hands the
    // button out to the owner.
    picture_ = button("cmdPicture", "ViewDiagram");
    picture_->setMinimumWidth(190); // "Schaltplan zeigen" whole, also while disabled
    layout->addLayout(buttons);
    connect(yes_, &QPushButton::clicked, this, [this] { runner_.Answer(true); });
    connect(no_, &QPushButton::clicked, this, [this] { runner_.Answer(false); });
    connect(next_, &QPushButton::clicked, this, [this] { runner_.GoOn(); });
    connect(back_, &QPushButton::clicked, this, [this] { runner_.Back(); });
    Refresh();
}

QString DiagnosisControl::StepText() const {
    return step_->toPlainText();
}

QString DiagnosisControl::LiveText() const {
    return live_->text();
}

void DiagnosisControl::Refresh() {
    title_->setText(QString::fromStdString(runner_.Title()));
    const QString step = QString::fromStdString(runner_.StepText());
    // setPlainText would move the cursor and scroll back to the start even for the same text, so
    // the step is replaced only when it changed.
    if (step_->toPlainText() != step)
        step_->setPlainText(step);
    const QString live = QString::fromStdString(runner_.LiveText());
    live_->setText(live);
    // An empty live text hides the line. The accessible description carries the same text so a
    // screen reader gets it.
    live_->setVisible(!live.isEmpty());
    live_->setAccessibleDescription(live);
    const std::optional<bool> inRange = runner_.InRange();
    QPalette colours = live_->palette();
    // Three cases: an empty optional keeps the palette's text colour, true gives kInRange and
    // false gives kOutOfRange.
    colours.setColor(QPalette::Text, !inRange   ? palette().color(QPalette::Text)
                                     : *inRange ? kInRange
                                                : kOutOfRange);
    live_->setPalette(colours);
    const ChartStep* now = runner_.Step();
    const bool answers = runner_.AsksYesNo();
    // Focus is sampled before any button is hidden, because hiding the focused button moves the
    // focus away and this check would then miss it.
    const bool hadFocus = yes_->hasFocus() || no_->hasFocus() || next_->hasFocus();
    yes_->setVisible(answers);
    no_->setVisible(answers);
    yes_->setEnabled(runner_.CanAnswer());
    no_->setEnabled(runner_.CanAnswer());
    // Next shows only when there is a step, the step asks no yes/no question and it is not a
    // conclusion. With no step, Yes and No still follow AsksYesNo alone.
    next_->setVisible(now && !answers && now->Kind != StepKind::Conclusion);
    next_->setEnabled(runner_.CanGoOn());
    // Next asking whether to clear keeps the keyboard on the answers, on the safe one.
    if (hadFocus && runner_.ConfirmingClear())
        no_->setFocus(Qt::OtherFocusReason);
    back_->setEnabled(runner_.CanGoBack());
    // The picture button is enabled only while the runner gives a non-empty picture path.
    picture_->setEnabled(!runner_.PicturePath().empty());
}

} // namespace tolvar
