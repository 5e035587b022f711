// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/screen_window.h"

namespace tolvar {

// The form name becomes both the object name and the "tag" property; FormName returns it
// lower-cased, so "frmSplash" compares as "frmsplash".
ScreenWindow::ScreenWindow(const QString& formName, QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::Tool), formName_(formName) {
    setObjectName(formName);
    setProperty("tag", formName);
}

} // namespace tolvar
