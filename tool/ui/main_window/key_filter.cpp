// SPDX-License-Identifier: GPL-3.0-or-later
#include "main_window/key_filter.h"

#include "main_window/main_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace tolvar {

namespace {

// The window's tab stops in their focus order.
QList<QWidget*> tabStops(QWidget& window) {
    QList<QWidget*> stops;
    for (QWidget* w = window.nextInFocusChain(); w && w != &window; w = w->nextInFocusChain())
        if (w->window() == &window && w->isVisible() && w->isEnabled() &&
            (w->focusPolicy() & Qt::TabFocus))
            stops.append(w);
    return stops;
}

} // namespace

KeyFilter::KeyFilter(MainWindow& main) : main_(main) {
    qApp->installEventFilter(this);
}

KeyFilter::~KeyFilter() {
    qApp->removeEventFilter(this);
}

bool KeyFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    // Each key press reaches the application once per widget in its path: act on the
    // window's own delivery only.
    auto* widget = static_cast<QWidget*>(watched);
    if (widget != QApplication::focusWidget() && widget != widget->window())
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // Tab moves the focus and is nothing else.
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
        return !QApplication::activeModalWidget() &&
               tabAcross(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
    // A button with the focus takes Space and Return as a press, whatever its screen does
    // with those keys.
    if (auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget())) {
        if (key->key() == Qt::Key_Space)
            return false;
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            button->click();
            return true;
        }
    }
    // What is typed into a text box is text, not a command (an "x" in an address is no
    // mark); function keys, Alt keys and Escape still reach the main window.
    const bool alt = (key->modifiers() & Qt::AltModifier) != 0;
    auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (edit && !edit->isReadOnly() && !alt && !key->text().isEmpty() && key->text()[0].isPrint())
        return false;
    return main_.HandleKey(key->key(), alt);
}

// Tab past a window's last stop goes on to the other of the two windows a technician works
// in, the open screen and the button bar, as if they were one.
bool KeyFilter::tabAcross(bool forward) {
    QWidget* focus = QApplication::focusWidget();
    QWidget* screen = main_.CurrentScreenWindow();
    if (!focus || !screen)
        return false;
    QWidget* here = focus->window();
    QWidget* there = here == screen   ? static_cast<QWidget*>(&main_)
                     : here == &main_ ? screen
                                      : nullptr;
    if (!there || !there->isVisible())
        return false;
    const QList<QWidget*> stops = tabStops(*here);
    const QList<QWidget*> next = tabStops(*there);
    if (next.isEmpty() || stops.isEmpty() || focus != (forward ? stops.back() : stops.front()))
        return false;
    there->activateWindow();
    (forward ? next.front() : next.back())
        ->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

} // namespace tolvar
