// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/focus_mark.h"

#include "pictures/theme_colours.h"

#include <QApplication>
#include <QPainter>

namespace tolvar {

namespace {

// Pen width in pixels; half of it is inset on each side so the whole stroke stays inside the
// frame.
constexpr int kMarkWidth = 3;

class FocusFrame final : public QFocusFrame {
public:
    using QFocusFrame::QFocusFrame;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(QPen(kThemeFocusMark, kMarkWidth));
        painter.setBrush(Qt::NoBrush);
        const int half = kMarkWidth / 2;
        // A 3-pixel pen centred on the rectangle's edge would spill 1 pixel outside; insetting by
        // 1, and by 1 more on the right and bottom edges, keeps the stroke inside the widget.
        painter.drawRect(rect().adjusted(half, half, -half - 1, -half - 1));
    }
};

} // namespace

FocusMark::FocusMark() {
    // Any focus change anywhere in the application moves the frame.
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { follow(now); });
}

QWidget* FocusMark::Marked() const {
    return frame_ ? frame_->widget() : nullptr;
}

void FocusMark::follow(QWidget* now) {
    // The frame lives beside the control it marks, so it goes when that window does.
    const bool stop = now && (now->focusPolicy() & Qt::TabFocus) && now->parentWidget();
    // No frame is made until a tab stop first takes the focus.
    if (!frame_ && !stop)
        return;
    if (!frame_)
        frame_ = new FocusFrame(now);
    // With the focus on no tab stop, the frame is detached from any control.
    frame_->setWidget(stop ? now : nullptr);
}

} // namespace tolvar
