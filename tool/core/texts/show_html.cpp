#include "show_html.h"

#include <QTextBrowser>

namespace tolvar {

void ShowHtml(QTextBrowser* browser, const QString& html) {
    if (!browser)
        return;
    // Start from a blank page so that nothing of the previous one (its address, its
    // scroll position) carries over to the written one.
    browser->setSource(QUrl());
    browser->clear();
    browser->setHtml(html);
}

} // namespace tolvar
