// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Answers the modal window about to open (a message box or a dialog) by a button's name,
// keeping the message it showed.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace tolvar::testing {

// window gets the modal window's object name.
inline void PressInNextModal(const char* button, QString* said = nullptr,
                             QString* window = nullptr) {
    QTimer::singleShot(50, [button, said, window] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box)
            return;
        if (window)
            *window = box->objectName();
        if (auto* label = box->findChild<QLabel*>("lblMsg"); label && said)
            *said = label->text();
        if (auto* pressed = button ? box->findChild<QPushButton*>(button) : nullptr)
            pressed->click();
        else
            box->close();
    });
}

// Closes the modal window about to open, keeping what it said.
inline void CloseNextModal(QString* said = nullptr, QString* window = nullptr) {
    PressInNextModal(nullptr, said, window);
}

} // namespace tolvar::testing
