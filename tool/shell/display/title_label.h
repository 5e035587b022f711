// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>

namespace tolvar {

// A window's title: half as large again and bold (the theme gives its colours). The tag is the
// text key the window's translation fills it from; none for a title set by its window.
QLabel* NewTitleLabel(QWidget* parent, const char* objectName, const char* tag,
                      Qt::Alignment alignment);

} // namespace tolvar
