// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace tolvar {

// How the tool's own controls meet a screen reader: a button that opens a screen is a
// button (pressed while its screen is open), not a check box, and a meter reads as its
// item, value and units. Installed once; later calls do nothing.
void InstallAccessibleControls();

// Marks a checkable button that opens a screen, so that it reads as a button.
inline constexpr char kScreenButtonProperty[] = "screenButton";

} // namespace tolvar
