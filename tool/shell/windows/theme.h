// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

class QApplication;
class QWidget;

namespace tolvar {

// The tool's one dark look for every window: palette, picture buttons, lists and scroll bars.
void ApplyThemeStyle(QApplication& app);

// How the theme shows one control of a window.
enum class ThemeLook {
    Title,          // a window's title: Title ground, white text
    Heading,        // a section heading (a label, or a frame's title): as a title
    Prompt,         // a step prompt: Grey ground, white text
    LightText,      // white text on the window's ground
    WhiteText,      // white text, its ground kept
    PanelBack,      // Panel ground
    BackgroundBack, // the window's own ground
    MenuList,       // a chooser list: Menu title heading, Grey entries, Light selection
    WindowPanel,    // the window itself on Panel ground (no control named)
    Pictures,       // a picture button: normal and down pictures
    Pictures3,      // a picture button: normal, down and disabled pictures
};

// One line of the theme: a control of a window by their object names; a picture button's
// pictures by their name in the theme folder ("/Close" gives "/Close" and "/Close_down").
struct ThemeRow {
    const char* window;
    const char* control;
    ThemeLook look;
    const char* picture = nullptr;
};

const std::vector<ThemeRow>& ThemeTable();

// Gives a window the theme's ground and the settings of its lines in the table. Every window
// calls it once it is laid out and translated; windows not in the table keep the ground.
void ApplyTheme(QWidget& window);

} // namespace tolvar
