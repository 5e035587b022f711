// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/recording_bar.h"

#include "display/time_slider.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QStyle>
#include <QToolButton>

namespace tolvar {

namespace {

// Each bar button gets a standard style icon at 32 px in a button at least 41 px square. Tab focus
// only means a mouse click leaves the keyboard focus where it was.
QToolButton* recordButton(QWidget* parent, const char* name, QStyle::StandardPixmap picture) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setProperty("tag", "[ ]");
    button->setIcon(parent->style()->standardIcon(picture));
    button->setIconSize(QSize(32, 32));
    button->setMinimumSize(41, 41);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

// The export button's picture: a sheet with "CSV" on it, unlike the layouts' save button.
QIcon csvIcon() {
    // A transparent 32 px pixmap, so only the sheet shows. The text box (4,2,24,28) nearly covers
    // the 23×27 sheet at (4.5,2.5), so "CSV" is centred on it.
    QPixmap sheet(32, 32);
    sheet.fill(Qt::transparent);
    QPainter paint(&sheet);
    paint.setRenderHint(QPainter::Antialiasing);
    paint.setPen(QPen(QColor(40, 40, 40), 1.5));
    paint.setBrush(QColor(245, 245, 235));
    paint.drawRect(QRectF(4.5, 2.5, 23, 27));
    QFont font("Arial");
    font.setPixelSize(10);
    font.setBold(true);
    paint.setFont(font);
    paint.setPen(QColor(0, 110, 40));
    paint.drawText(QRect(4, 2, 24, 28), Qt::AlignCenter, "CSV");
    return QIcon(sheet);
}

} // namespace

// The members are built in their declared order, which is also the row's left-to-right order laid
// out below.
RecordingBar::RecordingBar(LiveSession& session, QWidget* parent)
    : QWidget(parent), session_(session),
      trigger_(recordButton(this, "BtnTrigger", QStyle::SP_MediaSeekForward)),
      stop_(recordButton(this, "BtnStop", QStyle::SP_MediaStop)),
      resume_(recordButton(this, "BtnClearTrigger", QStyle::SP_MediaPlay)),
      slider_(new TimeSlider(this)),
      export_(recordButton(this, "cmdExport", QStyle::SP_DialogSaveButton)) {
    setObjectName("RecordingBar");
    slider_->setObjectName("CWSlide1");
    slider_->setProperty("nameKey", "Replay time");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(trigger_);
    row->addWidget(stop_);
    row->addWidget(resume_);
    row->addWidget(slider_, 1);
    row->addWidget(export_);
    // Replaces the standard save icon that recordButton gave the export button.
    export_->setIcon(csvIcon());
    connect(trigger_, &QToolButton::clicked, this, &RecordingBar::MarkPressed);
    connect(stop_, &QToolButton::clicked, this, &RecordingBar::StopPressed);
    connect(resume_, &QToolButton::clicked, this, &RecordingBar::ResumePressed);
    connect(export_, &QToolButton::clicked, this, &RecordingBar::ExportPressed);
    // Slider moves reach the screen only while the session is stopped; in other modes they are
    // dropped.
    connect(slider_, &TimeSlider::PointerMoved, this, [this](double seconds) {
        if (session_.Stopped())
            emit Replayed(seconds);
    });
}

// Nothing in the bar calls this, so its controls show the session only as of the last call. The
// rules are: Live enables mark when the link is up; Marked enables stop; Stopped enables resume
// and the slider.
void RecordingBar::ShowSession() {
    const RecordingMode mode = session_.Mode();
    trigger_->setEnabled(mode == RecordingMode::Live && session_.LinkUp());
    stop_->setEnabled(mode == RecordingMode::Marked);
    resume_->setEnabled(mode == RecordingMode::Stopped);
    const SliderState& s = session_.Slider();
    slider_->SetAxis(s.minimum, s.maximum);
    slider_->SetValue(s.value);
    slider_->SetMark(s.mark);
    slider_->setEnabled(mode == RecordingMode::Stopped);
}

} // namespace tolvar
