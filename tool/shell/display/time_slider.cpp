// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/time_slider.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tolvar {

TimeSlider::TimeSlider(QWidget* parent) : QWidget(parent) {
    // Strong focus lets the arrow keys reach the slider after a Tab or a click.
    setFocusPolicy(Qt::StrongFocus);
    setMinimumHeight(48);
}

void TimeSlider::SetAxis(double minimum, double maximum) {
    minimum_ = minimum;
    // The maximum is kept at least 0.001 above the minimum so the span is never zero in xOf and
    // moveTo: SetAxis(10, 10) gives an axis of 10 to 10.001.
    maximum_ = std::max(maximum, minimum + 0.001);
    update();
}

void TimeSlider::SetValue(double seconds) {
    // SetValue and SetMark neither clamp nor emit; painting clamps the pointer onto the axis.
    value_ = seconds;
    update();
}

void TimeSlider::SetMark(double seconds) {
    mark_ = seconds;
    update();
}

QRectF TimeSlider::track() const {
    // The track is inset 14 pixels on each side, so the pointer's 8-pixel half-width and the
    // labels fit at its ends.
    return QRectF(14, 10, width() - 28, 8);
}

double TimeSlider::xOf(double seconds) const {
    const QRectF t = track();
    const double clamped = std::clamp(seconds, minimum_, maximum_);
    // A linear map: on a 0–30 s axis in a widget 428 pixels wide, the track is 400 wide from x 14,
    // so 15 s lands at 214.
    return t.left() + (clamped - minimum_) / (maximum_ - minimum_) * t.width();
}

void TimeSlider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    const QColor text = isEnabled() ? pal.color(QPalette::WindowText)
                                    : pal.color(QPalette::Disabled, QPalette::WindowText);
    const QRectF t = track();
    p.setPen(Qt::NoPen);
    p.setBrush(pal.color(QPalette::Base));
    p.drawRoundedRect(t, 3, 3);
    // Ticks every 5 s with their seconds.
    p.setPen(text);
    // The first tick is the first multiple of 5 at or above the minimum (a minimum of 12 gives
    // 15); the tiny epsilon keeps a tick at the maximum despite rounding.
    const double first = std::ceil(minimum_ / 5) * 5;
    for (double s = first; s <= maximum_ + 1e-9; s += 5) {
        const double x = xOf(s);
        p.drawLine(QPointF(x, t.bottom() + 2), QPointF(x, t.bottom() + 7));
        // Each label is 60 pixels wide, centred on its tick, showing whole seconds.
        p.drawText(QRectF(x - 30, t.bottom() + 8, 60, 18), Qt::AlignCenter,
                   QString::number(s, 'f', 0));
    }
    // A mark of 0 is hidden, and so is a mark outside the axis.
    if (mark_ != 0 && mark_ >= minimum_ && mark_ <= maximum_) {
        p.setPen(QPen(QColor(255, 153, 0), 2));
        p.drawLine(QPointF(xOf(mark_), t.top() - 6), QPointF(xOf(mark_), t.bottom() + 6));
    }
    p.setPen(Qt::NoPen);
    // The pointer is a downward triangle whose tip touches the track's bottom, drawn in the
    // highlight colour, or in the text colour when the slider is disabled.
    p.setBrush(isEnabled() ? pal.color(QPalette::Highlight) : text);
    const double x = xOf(value_);
    p.drawPolygon(QPolygonF(
        {QPointF(x - 8, t.top() - 8), QPointF(x + 8, t.top() - 8), QPointF(x, t.bottom())}));
}

void TimeSlider::moveTo(double seconds) {
    // Moves by the user are clamped to the axis and emit PointerMoved; the setters do neither.
    value_ = std::clamp(seconds, minimum_, maximum_);
    update();
    emit PointerMoved(value_);
}

void TimeSlider::mousePressEvent(QMouseEvent* event) {
    // A press jumps the pointer to the clicked spot.
    mouseMoveEvent(event);
}

void TimeSlider::mouseMoveEvent(QMouseEvent* event) {
    const QRectF t = track();
    // Past either end of the track the fraction falls outside 0 to 1, and moveTo clamps the
    // result.
    const double fraction = (event->position().x() - t.left()) / t.width();
    moveTo(minimum_ + fraction * (maximum_ - minimum_));
}

void TimeSlider::keyPressEvent(QKeyEvent* event) {
    // Each arrow key moves the pointer 1% of the span: 0.3 s on a 0–30 s axis.
    const double step = (maximum_ - minimum_) / 100;
    if (event->key() == Qt::Key_Left)
        moveTo(value_ - step);
    else if (event->key() == Qt::Key_Right)
        moveTo(value_ + step);
    else
        QWidget::keyPressEvent(event);
}

} // namespace tolvar
