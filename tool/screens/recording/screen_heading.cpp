// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/screen_heading.h"

#include <QLabel>

namespace tolvar {

QLabel* MakeScreenTitle(QWidget& screen, const char* name, const char* tag) {
    auto* title = new QLabel(&screen);
    title->setObjectName(name);
    title->setProperty("tag", tag);
    title->setAlignment(Qt::AlignCenter);
    title->setFont(QFont("Arial", 18, QFont::Bold));
    return title;
}

QLabel* MakeLinkBanner(QWidget& screen) {
    auto* banner = new QLabel(&screen);
    banner->setObjectName("lblLinkDown");
    banner->setAlignment(Qt::AlignCenter);
    banner->setStyleSheet("background: #fff2cc; color: #9c0006; font-weight: bold;");
    banner->hide();
    return banner;
}

// The text is updated on every call; visibility changes only when it disagrees with connected.
// isVisibleTo(parent) tests the banner's own hidden flag, not whether the screen is shown.
// Example: a hidden banner with connected false gives false == false, so the banner is shown and
// the call returns true.
bool ShowLinkStatus(QLabel& banner, bool connected, const QString& statusText) {
    banner.setText(statusText);
    if (banner.isVisibleTo(banner.parentWidget()) != connected)
        return false;
    banner.setVisible(!connected);
    return true;
}

} // namespace tolvar
