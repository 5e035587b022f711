#pragma once

// Answers the modal window about to open (a message box or a dialog) by a button's name,
// keeping the message it showed.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace tolvar::testing {

inline void PressInNextModal(const char* button, QString* said = nullptr) {
    QTimer::singleShot(50, [button, said] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box)
            return;
        if (auto* label = box->findChild<QLabel*>("lblMsg"); label && said)
            *said = label->text();
        if (auto* pressed = box->findChild<QPushButton*>(button))
            pressed->click();
        else
            box->close();
    });
}

} // namespace tolvar::testing
