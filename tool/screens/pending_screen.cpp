/*
 * Builds a placeholder screen: a centred, bold title at twice the default font size, with a note
 * below it that takes all the spare height. Both labels get tag properties rather than text.
 */
#include "pending_screen.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tolvar {

PendingScreen::PendingScreen(const QString& formName, const QString& titleKey)
    : ScreenWindow(formName) {
    setProperty("tag", titleKey);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(this);
    title->setObjectName("lblTitle");
    title->setProperty("tag", "[" + titleKey + "]");
    title->setAlignment(Qt::AlignCenter);
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 2);
    big.setBold(true);
    title->setFont(big);
    auto* note = new QLabel(this);
    note->setObjectName("lblNote");
    note->setProperty("tag", "[ScreenNotAvailable]");
    note->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    layout->addWidget(note, 1);
}

} // namespace tolvar
