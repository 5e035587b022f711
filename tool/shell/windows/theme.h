// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QApplication;

namespace tolvar {

// The tool's one dark look: background, panels, title bars and light text.
void ApplyTheme(QApplication& app);

} // namespace tolvar
