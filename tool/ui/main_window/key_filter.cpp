#include "main_window/key_filter.h"

#include "main_window/main_window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace tolvar {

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
    // What is typed into a text box is text, not a command (an "x" in an address is no
    // mark); function keys, Alt keys and Escape still reach the main window.
    const bool alt = (key->modifiers() & Qt::AltModifier) != 0;
    auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (edit && !edit->isReadOnly() && !alt && !key->text().isEmpty() && key->text()[0].isPrint())
        return false;
    return main_.HandleKey(key->key(), alt);
}

} // namespace tolvar
