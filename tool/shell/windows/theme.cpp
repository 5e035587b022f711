// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/theme.h"

#include <QApplication>
#include <QPalette>

namespace tolvar {

void ApplyTheme(QApplication& app) {
    const QColor background(15, 24, 33);
    const QColor panel(62, 84, 108);
    const QColor title(40, 63, 89);
    const QColor light(174, 183, 187);
    QPalette palette;
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::Base, QColor(30, 40, 52));
    palette.setColor(QPalette::AlternateBase, panel);
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::Button, panel);
    palette.setColor(QPalette::ButtonText, Qt::white);
    palette.setColor(QPalette::Highlight, QColor(0, 153, 255));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, light);
    palette.setColor(QPalette::ToolTipText, Qt::black);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(110, 120, 130));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(110, 120, 130));
    app.setStyle("Fusion");
    app.setPalette(palette);
    // Picture buttons: an enabled one stands out light against the dark windows (the
    // standard pictures are dark), a disabled one sinks into them and its text greys, and
    // the pressed screen's button shows in the highlight colour even while disabled.
    app.setStyleSheet(QString("QLabel#menuTitle, QGroupBox::title { background: %1; color: white; "
                              "padding: 4px; }"
                              "QToolButton { background: %3; color: black; border: 1px solid %3; "
                              "border-radius: 6px; padding: 4px; }"
                              "QToolButton:hover { border-color: white; }"
                              "QToolButton:disabled { background: %4; color: %5; "
                              "border-color: %2; }"
                              "QToolButton:checked, QToolButton:pressed { background: %6; "
                              "color: white; border-color: white; }"
                              "QListWidget { font-size: 16pt; }")
                          .arg(title.name(), panel.name(), light.name(), background.name(),
                               QColor(110, 120, 130).name(), QColor(0, 153, 255).name()));
}

} // namespace tolvar
