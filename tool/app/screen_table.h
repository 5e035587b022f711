// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "main_window/main_window.h"

namespace tolvar {

// Registers every screen the tool has on its bar button or special-test entry; a button
// whose screen is not registered stays disabled.
void RegisterScreens(MainWindow& main);

} // namespace tolvar
