// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/comm_info_window.h"

#include "display/resizer.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvar {

// The text area and the button group are created in the initialiser list, so ShowPage can use them
// as soon as the resizer's callback runs.
CommInfoWindow::CommInfoWindow(GetInfo getInfo)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::Tool), getInfo_(std::move(getInfo)),
      info_(new QPlainTextEdit(this)), pages_(new QButtonGroup(this)) {
    setObjectName("frmCommInfo");
    // With WA_DeleteOnClose, closing the window through the ✕ button frees it, so a caller must
    // not use its pointer after it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(800, 452);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel("[EcuLinkServer Info]", this);
    title->setObjectName("Label1");
    title->setProperty("tag", "[EcuLinkServer Info]");
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet("background: #00ffff; color: black; border: 1px solid black;");
    QFont titleFont("Arial", 18, QFont::Bold);
    title->setFont(titleFont);
    layout->addWidget(title);
    info_->setObjectName("txtInfo");
    info_->setReadOnly(true);
    info_->setFont(QFont("Arial", 12, QFont::Bold));
    // NoWrap keeps each line of server info on one row, and long lines scroll sideways instead.
    info_->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(info_, 1);
    auto* row = new QHBoxLayout;
    // Makes five checkable buttons with group ids 0..4 and captions Info1..Info5; only the first
    // starts checked, which matches page_ = 0.
    for (int i = 0; i < 5; ++i) {
        auto* option = new QPushButton(QString("Info%1").arg(i + 1), this);
        option->setObjectName(QString("Option1_%1").arg(i));
        option->setProperty("tag", QString("[Info%1]").arg(i + 1));
        option->setCheckable(true);
        option->setChecked(i == 0);
        // The group id is the zero-based page index that idClicked passes to ShowPage.
        pages_->addButton(option, i);
        row->addWidget(option);
    }
    connect(pages_, &QButtonGroup::idClicked, this, [this](int index) { ShowPage(index); });
    auto* repeat = new QPushButton("Refresh", this);
    repeat->setObjectName("cmdRepeat");
    repeat->setProperty("tag", "[Refresh]");
    // As the default button, Refresh is the one pressed by Enter.
    repeat->setDefault(true);
    connect(repeat, &QPushButton::clicked, this, [this] { Repeat(); });
    row->addWidget(repeat);
    auto* exit = new QPushButton("✕", this);
    exit->setObjectName("BtnExit");
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    row->addWidget(exit);
    layout->addLayout(row);
    // The constructor never calls getInfo_ itself; page 0 is filled through the callback it hands
    // to the resizer.
    auto* resizer = new Resizer(*this, size(), {nullptr, [this] { ShowPage(0); }, nullptr});
    resizer->SetResizeFonts(true);
    resizer->SetMaxFontSize(1000);
}

// Records the page, checks its button and replaces the text with getInfo_'s answer for the
// one-based page number, so index 2 asks for page 3; an index outside 0..4 finds no button and
// leaves the checks as they were.
void CommInfoWindow::ShowPage(int index) {
    page_ = index;
    if (QAbstractButton* option = pages_->button(index))
        option->setChecked(true);
    info_->setPlainText(getInfo_(static_cast<int16_t>(index + 1)));
}

// Refresh asks getInfo_ again for the page that was shown last.
void CommInfoWindow::Repeat() {
    ShowPage(page_);
}

QString CommInfoWindow::Text() const {
    return info_->toPlainText();
}

} // namespace tolvar
