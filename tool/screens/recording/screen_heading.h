// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QLabel;
class QString;
class QWidget;

namespace tolvar {

// The red title the live-data screens carry (Arial 18 bold); its text comes from the tag.
QLabel* MakeScreenTitle(QWidget& screen, const char* name, const char* tag);

// The banner a live-data screen shows, with the status text, while the link is down, in
// place of stale values. Hidden at first.
QLabel* MakeLinkBanner(QWidget& screen);
// Shows or hides the banner for a comm status; true when it came or went.
bool ShowLinkStatus(QLabel& banner, bool connected, const QString& statusText);

} // namespace tolvar
