// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/show_html.h"

#include "display/title_label.h"
#include "display/window_keys.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace tolvar {

void ShowHtml(QTextBrowser* browser, const QString& html) {
    if (!browser)
        return;
    // Start from a blank page so that nothing of the previous one (its address, its
    // scroll position) carries over to the written one.
    browser->setSource(QUrl());
    // Clearing as well removes the old content before the new page is written.
    browser->clear();
    browser->setHtml(html);
}

HtmlWindow::HtmlWindow(const QString& objectName, const QString& closeText)
    : QWidget(nullptr, Qt::FramelessWindowHint),
      title_(NewTitleLabel(this, "menuTitle", nullptr, Qt::AlignLeft | Qt::AlignVCenter)),
      browser_(new QTextBrowser(this)) {
    setObjectName(objectName);
    // The window frees itself on close, so callers must not keep its pointer afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    DeclareWindowKeys(*this, WindowKeys::EscapeClosesKeepsKeys);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    // Kept so that AddHistoryButtons can insert its buttons into this row later.
    top_ = top;
    top->addWidget(title_, 1);
    auto* close = new QPushButton(closeText, this);
    close->setObjectName("cmdClose");
    // Tab focus only, so a mouse click leaves the focus on the page.
    close->setFocusPolicy(Qt::TabFocus);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    top->addWidget(close);
    layout->addLayout(top);
    browser_->setObjectName("txtPage");
    layout->addWidget(browser_, 1);
    // Following a link inside the page changes the source and renews the title.
    connect(browser_, &QTextBrowser::sourceChanged, this, [this] { showTitle(); });
}

// The page's title heads the window and names it and the page for a screen reader.
void HtmlWindow::showTitle() {
    const QString title = browser_->documentTitle();
    title_->setText(title);
    setAccessibleName(title);
    browser_->setAccessibleName(title);
}

// Refuses a missing or unreadable file before touching the browser, so a failed Open keeps the
// current page. For example, Open("help.html", "keys") loads the absolute file address ending in
// "#keys".
bool HtmlWindow::Open(const QString& path, const QString& anchor) {
    const QFileInfo page(path);
    if (!page.isFile() || !page.isReadable())
        return false;
    QUrl url = QUrl::fromLocalFile(page.absoluteFilePath());
    if (!anchor.isEmpty())
        url.setFragment(anchor);
    browser_->setSource(url);
    // Also sets the title right away, without waiting for a sourceChanged signal.
    showTitle();
    return true;
}

void HtmlWindow::AddHistoryButtons(const QString& backText, const QString& forwardText) {
    auto add = [this](const char* name, const QString& text, int at) {
        auto* button = new QPushButton(text, this);
        button->setObjectName(name);
        button->setFocusPolicy(Qt::TabFocus);
        button->setEnabled(false);
        // Positions 1 and 2 come after the title at 0, which moves the close button to the end.
        top_->insertWidget(at, button);
        return button;
    };
    QPushButton* back = add("cmdBack", backText, 1);
    QPushButton* forward = add("cmdForward", forwardText, 2);
    connect(back, &QPushButton::clicked, browser_, &QTextBrowser::backward);
    connect(forward, &QPushButton::clicked, browser_, &QTextBrowser::forward);
    // The buttons start disabled and follow the browser's history from then on.
    connect(browser_, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward, &QPushButton::setEnabled);
}

} // namespace tolvar
