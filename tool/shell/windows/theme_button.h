// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QString>

class QAbstractButton;

namespace tolvar {

// The folder of the theme's pictures: the "ImgPath" setting followed by "/Theme/Graphics",
// set once the settings are read.
void SetThemeFolder(const QString& imgPath);
QString ThemeFolder();

// Gives a button its pictures from the theme folder ("/Close", "/Small/Up_down": names
// without the file ending). The picture follows the button: the down picture while it is
// pressed or checked (a checked disabled button is the screen open now), the disabled one
// while disabled, or the normal picture greyed when none is named. A missing normal picture
// leaves the button as it was, with its text. A one-character stand-in text ("✕", "▲") gives
// way to the picture; a caption stays beside it.
// A picture of the theme folder for a cell or a label ("/Small/Info"); an empty icon when it
// is missing, so that the caller keeps its own.
QIcon ThemePicture(const QString& name);

void ThemeButton(QAbstractButton& button, const QString& normal, const QString& down);
void ThemeButton3(QAbstractButton& button, const QString& normal, const QString& down,
                  const QString& disabled);

} // namespace tolvar
