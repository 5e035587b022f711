// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/resizer.h"

#include <QEvent>
#include <QLayout>
#include <QWidget>

#include <algorithm>

namespace tolvar {

// The resizer is a child of the screen, so it goes when the screen does, and it watches the
// screen's events.
Resizer::Resizer(QWidget& screen, QSize designSize, Notifications notifications)
    : QObject(&screen), screen_(screen), designSize_(designSize),
      notify_(std::move(notifications)) {
    screen.installEventFilter(this);
}

bool Resizer::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &screen_)
        return false;
    // On the first show only: Initialise runs, the layout is activated so the controls have sizes,
    // the fonts are scaled, and then Initialised runs.
    if (event->type() == QEvent::Show && !initialised_) {
        initialised_ = true;
        if (notify_.Initialise)
            notify_.Initialise();
        if (screen_.layout())
            screen_.layout()->activate();
        scaleFonts();
        if (notify_.Initialised)
            notify_.Initialised();
    } else if (event->type() == QEvent::Resize && initialised_) {
        scaleFonts();
        if (notify_.Resized)
            notify_.Resized();
    }
    // Always returns false, so the screen still handles every event itself.
    return false;
}

void Resizer::Refresh() {
    if (screen_.layout())
        screen_.layout()->activate();
    scaleFonts();
    // Before the first show, Refresh lays out and scales fonts but sends no notification.
    if (initialised_ && notify_.Resized)
        notify_.Resized();
}

void Resizer::scaleFonts() {
    // Font scaling is off by default; an empty design size would divide by zero.
    if (!resizeFonts_ || designSize_.isEmpty())
        return;
    // The smaller ratio is used so text fits both ways: 1600×452 against an 800×452 design gives
    // min(2, 1) = 1.
    const double factor = std::min(static_cast<double>(screen_.width()) / designSize_.width(),
                                   static_cast<double>(screen_.height()) / designSize_.height());
    for (QWidget* control : screen_.findChildren<QWidget*>()) {
        // Each control keeps the point size it was designed with.
        if (!control->property("designPoints").isValid())
            control->setProperty("designPoints", control->font().pointSizeF());
        const double design = control->property("designPoints").toDouble();
        // Fonts set in pixels report a negative point size and are left alone.
        if (design <= 0)
            continue;
        // Never below 6 points, and capped at maxFontSize_ when that is positive.
        double points = std::max(6.0, design * factor);
        if (maxFontSize_ > 0)
            points = std::min(points, maxFontSize_);
        QFont font = control->font();
        // The font is set only when it changes, which avoids needless relayouts.
        if (font.pointSizeF() != points) {
            font.setPointSizeF(points);
            control->setFont(font);
        }
    }
}

} // namespace tolvar
