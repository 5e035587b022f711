// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/balloons.h"

#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

namespace tolvar {

// The names are matched as given, while TextFor passes the control's name in lower case, so
// entries in either list must be lower case to match.
BalloonWanted BalloonsOnlyFor(const QStringList& controlNames) {
    return [controlNames](const QString& name) { return controlNames.contains(name); };
}

BalloonWanted BalloonsExceptFor(const QStringList& controlNames) {
    return [controlNames](const QString& name) { return !controlNames.contains(name); };
}

// The screen owns this object, so it is deleted along with the screen.
Balloons::Balloons(QWidget& screen, BalloonWanted wanted, std::function<bool()> balloonsOn)
    : QObject(&screen), screen_(screen), wanted_(std::move(wanted)),
      balloonsOn_(std::move(balloonsOn)) {
    // Watching the application sees controls a screen adds at run time as well.
    qApp->installEventFilter(this);
}

QString Balloons::TextFor(const QWidget& control) const {
    // balloonsOn_ is asked on each tool tip event, so turning the setting on or off takes effect
    // at the next hover.
    if (!balloonsOn_() || !wanted_(control.objectName().toLower()))
        return {};
    const QString text = control.property("tag").toString();
    const QString note = control.property("balloonNote").toString();
    // For example, tag "Close" with note "F10" gives "Close\nF10".
    return note.isEmpty() ? text : text + '\n' + note;
}

bool Balloons::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ToolTip || !watched->isWidgetType())
        return false;
    auto* control = static_cast<QWidget*>(watched);
    // Controls of other screens are passed on untouched to their own filters.
    if (control->window() != &screen_)
        return false;
    const QString text = TextFor(*control);
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text, control);
    // The event is always consumed here, so Qt's own tool tip never shows for this screen, and an
    // empty text hides any balloon already open.
    return true;
}

} // namespace tolvar
