// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPixmap>

#include <string>

class QStyle;

namespace tolvar {

// The step pictures by their keys ("FloppyOpen", "Integrity", "Safe", "Checklist", "Flash",
// "Success", "OpenUpdate"), drawn at the side asked; an empty picture for another key.
QPixmap ReflashPicture(const std::string& key, int side, const QStyle* style);

} // namespace tolvar
