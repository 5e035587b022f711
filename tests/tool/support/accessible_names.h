// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a screen reader would say for each control a user can reach or press.
#include <QAbstractButton>
#include <QAccessible>
#include <QRegularExpression>
#include <QStringList>
#include <QWidget>

namespace tolvar::testing {

// The visible tab stops and buttons of a window whose accessible name says nothing: empty,
// fewer than two letters ("▲", "°C"), a raw text key ("*Key*") or an object name.
inline QStringList UnnamedControls(QWidget& window) {
    static const QRegularExpression objectLike(
        "^(cmd|cwb|btn|Btn|txt|lbl|lst|frm|Frm|mtr|opt|chk|Command|Text|CW|Data|Meter)[A-Z0-9(]");
    QStringList unnamed;
    QList<QWidget*> controls = window.findChildren<QWidget*>();
    controls.prepend(&window);
    for (QWidget* control : controls) {
        const bool actionable = (control->focusPolicy() & Qt::TabFocus) ||
                                qobject_cast<QAbstractButton*>(control) != nullptr;
        if (!actionable || !control->isVisibleTo(&window) || !control->isEnabled())
            continue;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
        const QString name = accessible ? accessible->text(QAccessible::Name) : QString();
        const auto letters =
            std::count_if(name.begin(), name.end(), [](QChar c) { return c.isLetter(); });
        if (letters < 2 || name == control->objectName() || name.startsWith('*') ||
            objectLike.match(name).hasMatch())
            unnamed << QString("%1 %2 in %3 \"%4\"")
                           .arg(control->metaObject()->className(), control->objectName(),
                                control->parentWidget() ? control->parentWidget()->objectName()
                                                        : QString(),
                                name);
    }
    return unnamed;
}

} // namespace tolvar::testing
