// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

namespace tolvar {

// How a small window takes the main window's keys, declared by the window itself so that
// the key table needs no list of window names.
enum class WindowKeys {
    // Escape closes the window while it is active.
    EscapeCloses,
    // Escape closes it, and the keys the table does not use stay with it (a list, a message
    // box's buttons, a page) instead of reaching the screen behind it.
    EscapeClosesKeepsKeys,
};

inline constexpr char kWindowKeysProperty[] = "windowKeys";

inline void DeclareWindowKeys(QWidget& window, WindowKeys keys) {
    window.setProperty(kWindowKeysProperty, static_cast<int>(keys) + 1);
}

inline bool EscapeClosesWindow(const QWidget* window) {
    return window && window->property(kWindowKeysProperty).toInt() > 0;
}

inline bool WindowKeepsKeys(const QWidget* window) {
    return window && window->property(kWindowKeysProperty).toInt() ==
                         static_cast<int>(WindowKeys::EscapeClosesKeepsKeys) + 1;
}

} // namespace tolvar
