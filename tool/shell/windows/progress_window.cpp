// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/progress_window.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace tolvar {

// The fixed 312×147 size is set before the window is centred at the end, so rect() is already
// final there.
ProgressWindow::ProgressWindow(const QString& artwork)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint),
      status_(new QLabel(this)) {
    setObjectName("frmISplash");
    setFixedSize(312, 147);
    // Because the rule selects on the object name, the blue ground and the white border apply to
    // the window and not to its child labels.
    setStyleSheet("QWidget#frmISplash { background: #0000ff; border: 3px solid white; }");
    auto* layout = new QVBoxLayout(this);
    auto* picture = new QLabel(this);
    // Scaled to fit 281×97 with its aspect kept; a file that does not load gives a null pixmap and
    // an empty picture label.
    picture->setPixmap(
        QPixmap(artwork).scaled(281, 97, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    picture->setAlignment(Qt::AlignCenter);
    picture->setStyleSheet("border: 1px solid black;");
    layout->addWidget(picture);
    QFont font("Arial");
    font.setPointSizeF(9.75);
    font.setBold(true);
    status_->setFont(font);
    status_->setStyleSheet("color: #ffff00;");
    layout->addWidget(status_);
    // Centres on the whole screen geometry, not on the available area.
    if (QScreen* screen = QApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

void ProgressWindow::SetText(const QString& text) {
    status_->setText(text);
    // processEvents lets the new text paint while the caller keeps the event loop busy, and it can
    // also run other pending handlers at this point.
    QApplication::processEvents();
}

QString ProgressWindow::Text() const {
    return status_->text();
}

} // namespace tolvar
