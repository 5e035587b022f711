// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/theme.h"

#include "pictures/theme_colours.h"
#include "windows/theme_button.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPalette>

namespace tolvar {

namespace {

// Sets the colour of the widget's own background role and turns on autofill, which makes the
// widget paint that ground from its palette.
void fill(QWidget& widget, const QColor& ground) {
    QPalette palette = widget.palette();
    palette.setColor(widget.backgroundRole(), ground);
    widget.setPalette(palette);
    widget.setAutoFillBackground(true);
}

// A label or a frame's title on its own ground; a frame keeps its inside.
void titled(QWidget& control, const QColor& ground, const QColor& text) {
    // The colours go into the sheet as #rrggbb names.
    const QString colours =
        QString("background-color: %1; color: %2; border: none;").arg(ground.name(), text.name());
    // A group box gets the colours only on its title sub-control, so its contents keep their own
    // look; any other control takes them whole, and either way its earlier style sheet is
    // replaced.
    if (qobject_cast<QGroupBox*>(&control))
        control.setStyleSheet("QGroupBox::title { " + colours + " padding: 4px; }");
    else
        control.setStyleSheet(colours);
}

// With transparent set, the control's ground is cleared and the window's ground shows through;
// otherwise only the text colour is set.
void textColour(QWidget& control, const QColor& text, bool transparent) {
    control.setStyleSheet(
        QString("color: %1;%2").arg(text.name(), transparent ? " background: transparent;" : ""));
}

void menuList(QWidget& list) {
    // The arguments fill %1..%5 in order: title ground, entry ground, selection ground, title text
    // and entry text; the text of a selected entry is always black.
    list.setStyleSheet(QString("QLabel#menuTitle { background-color: %1; color: %4; }"
                               "QListWidget { background-color: %2; color: %5; }"
                               "QListWidget::item:selected { background-color: %3; color: black; }")
                           .arg(kThemeMenuTitle.name(), kThemeGrey.name(), kThemeLight.name(),
                                kThemeTextOnHighlight.name(), kThemeTextOnGrey.name()));
}

void apply(QWidget& control, const ThemeRow& row) {
    // A row with no picture name gives an empty string, and ThemeButton3 then leaves the button as
    // it is.
    const QString picture = row.picture ? QString::fromLatin1(row.picture) : QString();
    // Every ThemeLook value has a case here.
    switch (row.look) {
    case ThemeLook::Title:
    case ThemeLook::Heading:
        titled(control, kThemeTitle, kThemeTextOnDark);
        break;
    case ThemeLook::Prompt:
        titled(control, kThemeGrey, kThemeTextOnGrey);
        break;
    case ThemeLook::LightText:
        textColour(control, Qt::white, true);
        break;
    case ThemeLook::WhiteText:
        textColour(control, Qt::white, false);
        break;
    case ThemeLook::PanelBack:
    case ThemeLook::WindowPanel:
        fill(control, kThemePanel);
        break;
    case ThemeLook::BackgroundBack:
        fill(control, kThemeBackground);
        break;
    case ThemeLook::MenuList:
        menuList(control);
        break;
    case ThemeLook::Pictures:
    case ThemeLook::Pictures3:
        // Picture looks act only on buttons, and any other control is left alone; Pictures passes
        // an empty disabled name, so ButtonPictures tints the normal picture for the disabled
        // face.
        if (auto* button = qobject_cast<QAbstractButton*>(&control))
            ThemeButton3(*button, picture, picture + "_down",
                         row.look == ThemeLook::Pictures3 ? picture + "_disabled" : QString());
        break;
    }
}

} // namespace

// Sets the Fusion style, then the application palette, then one style sheet that reaches every
// widget.
void ApplyThemeStyle(QApplication& app) {
    const QColor disabled = kThemeDisabled;
    QPalette palette;
    palette.setColor(QPalette::Window, kThemeBackground);
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::Base, QColor(30, 40, 52));
    palette.setColor(QPalette::AlternateBase, kThemePanel);
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::Button, kThemePanel);
    palette.setColor(QPalette::ButtonText, Qt::white);
    palette.setColor(QPalette::Highlight, kThemeHighlight);
    palette.setColor(QPalette::HighlightedText, kThemeTextOnHighlight);
    palette.setColor(QPalette::ToolTipBase, kThemeLight);
    palette.setColor(QPalette::ToolTipText, Qt::black);
    // The two-argument setColor calls above set every colour group; these two override only the
    // disabled group for button text and window text.
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, disabled);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, disabled);
    app.setStyle("Fusion");
    app.setPalette(palette);
    // Picture buttons: an enabled one stands out light against the dark windows, a disabled
    // one sinks into them and its text greys, and the pressed screen's button shows in the
    // highlight colour even while disabled. A scroll bar's handle stands out from its track.
    const QString pictureButton = "QToolButton, QPushButton[picture=\"true\"]";
    // %7..%10 are selector lists and the rest are colours (%1 title, %2 panel, %3 light, %4
    // background, %5 disabled, %6 highlight, %11 text on highlight). The checked/pressed rule
    // comes after the disabled one, so at equal specificity it wins for a checked button that is
    // disabled.
    app.setStyleSheet(
        QString("QLabel#menuTitle, QGroupBox::title { background: %1; color: white; "
                "padding: 4px; }"
                "%7 { background: %3; color: black; border: 1px solid %3; "
                "border-radius: 6px; padding: 4px; }"
                "%8 { border-color: white; }"
                "%9 { background: %4; color: %5; border-color: %2; }"
                "%10 { background: %6; color: %11; border-color: white; }"
                "QRadioButton::indicator { width: 14px; height: 14px; "
                "border: 2px solid %3; border-radius: 9px; background: %4; }"
                "QRadioButton::indicator:checked { background: qradialgradient(cx: 0.5, cy: 0.5, "
                "radius: 0.5, fx: 0.5, fy: 0.5, stop: 0 white, stop: 0.5 white, stop: 0.6 %4, "
                "stop: 1 %4); }"
                "QRadioButton::indicator:disabled { border-color: %5; }"
                "QListWidget { font-size: 16pt; }"
                "QScrollBar { background: %4; border: 1px solid %2; }"
                "QScrollBar:vertical { width: 16px; }"
                "QScrollBar:horizontal { height: 16px; }"
                "QScrollBar::handle { background: %3; border-radius: 4px; margin: 2px; }"
                "QScrollBar::handle:vertical { min-height: 24px; }"
                "QScrollBar::handle:horizontal { min-width: 24px; }"
                "QScrollBar::handle:hover { background: white; }"
                "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }"
                "QScrollBar::add-page, QScrollBar::sub-page { background: none; }")
            .arg(kThemeTitle.name(), kThemePanel.name(), kThemeLight.name(),
                 kThemeBackground.name(), disabled.name(), kThemeHighlight.name(), pictureButton,
                 "QToolButton:hover, QPushButton[picture=\"true\"]:hover",
                 "QToolButton:disabled, QPushButton[picture=\"true\"]:disabled",
                 "QToolButton:checked, QToolButton:pressed, "
                 "QPushButton[picture=\"true\"]:checked, QPushButton[picture=\"true\"]:pressed",
                 kThemeTextOnHighlight.name()));
}

// Fills the window first, then walks the whole table: rows for other windows are skipped, and a
// control name that is not found among the window's descendants is ignored, so a window missing a
// listed control is left without error. Because the helpers replace style sheets, the last
// matching row for a control decides its sheet.
void ApplyTheme(QWidget& window) {
    fill(window, kThemeBackground);
    const QString name = window.objectName();
    for (const ThemeRow& row : ThemeTable()) {
        if (name != QLatin1String(row.window))
            continue;
        // A WindowPanel row styles the window itself and ignores the row's control name.
        QWidget* control = row.look == ThemeLook::WindowPanel
                               ? &window
                               : window.findChild<QWidget*>(QLatin1String(row.control));
        if (control)
            apply(*control, row);
    }
}

} // namespace tolvar
