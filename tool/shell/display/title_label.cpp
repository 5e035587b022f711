// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/title_label.h"

namespace tolvar {

// The tag property is set only when a tag is given; the font is 1.5 times the label's inherited
// size (10 points becomes 15) and bold.
QLabel* NewTitleLabel(QWidget* parent, const char* objectName, const char* tag,
                      Qt::Alignment alignment) {
    auto* title = new QLabel(parent);
    title->setObjectName(objectName);
    if (tag)
        title->setProperty("tag", tag);
    title->setAlignment(alignment);
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 1.5);
    big.setBold(true);
    title->setFont(big);
    return title;
}

} // namespace tolvar
