/*
 * Gives the whole application its dark look: the Fusion style, a palette and a style sheet. The
 * colours are local constants with the same values as kThemeBackground, kThemePanel, kThemeTitle,
 * kThemeLight, kThemeHighlight and kThemeDisabled. The palette covers windows, inputs, buttons,
 * selections, tooltips and disabled text.
 */
#include "theme.h"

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
    // Base, slightly lighter than the window, is the ground for inputs and for TimeSlider's track.
    palette.setColor(QPalette::Base, QColor(30, 40, 52));
    palette.setColor(QPalette::AlternateBase, panel);
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::Button, panel);
    palette.setColor(QPalette::ButtonText, Qt::white);
    palette.setColor(QPalette::Highlight, QColor(0, 153, 255));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, light);
    palette.setColor(QPalette::ToolTipText, Qt::black);
    // Disabled button and window text turn grey; TimeSlider uses this colour when it is disabled.
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(110, 120, 130));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(110, 120, 130));
    app.setStyle("Fusion");
    app.setPalette(palette);
    // MenuList's menuTitle label and group-box titles sit on the title colour (%1), tool buttons
    // get a panel-coloured border and fill when checked (%2), and lists are set to 16 points;
    // QColor::name gives each colour as #rrggbb.
    app.setStyleSheet(QString("QLabel#menuTitle, QGroupBox::title { background: %1; color: white; "
                              "padding: 4px; }"
                              "QToolButton { border: 1px solid %2; border-radius: 6px; "
                              "padding: 4px; }"
                              "QToolButton:checked { background: %2; }"
                              "QListWidget { font-size: 16pt; }")
                          .arg(title.name(), panel.name()));
}

} // namespace tolvar
