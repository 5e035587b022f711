// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QWidget>

namespace tolvar {

// Tab visits the widgets in this order, a container's tab stops in the order they were made:
// a screen reads top to bottom whatever order its parts were built in.
inline void OrderTabStops(const QList<QWidget*>& widgets) {
    QList<QWidget*> stops;
    for (QWidget* widget : widgets) {
        if (widget->focusPolicy() & Qt::TabFocus)
            stops.append(widget);
        for (QWidget* child : widget->findChildren<QWidget*>())
            if (child->focusPolicy() & Qt::TabFocus)
                stops.append(child);
    }
    for (qsizetype k = 1; k < stops.size(); ++k)
        QWidget::setTabOrder(stops[k - 1], stops[k]);
}

} // namespace tolvar
