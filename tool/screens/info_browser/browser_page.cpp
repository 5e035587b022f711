// SPDX-License-Identifier: GPL-3.0-or-later
#include "info_browser/browser_page.h"

#include <QDesktopServices>

namespace tolvar {

LinkKind ClassifyLink(const QUrl& url, const QList<QDir>& ownFolders) {
    const QString scheme = url.scheme().toLower();
    if (scheme == kToolLinkScheme)
        return LinkKind::ToolLink;
    if (scheme == "about" || scheme == "data")
        return LinkKind::OwnPage;
    if (!url.isLocalFile())
        return LinkKind::Outside;
    const QString path = QDir::cleanPath(url.toLocalFile());
    for (const QDir& folder : ownFolders) {
        const QString root = QDir::cleanPath(folder.absolutePath());
        if (path.startsWith(root + "/"))
            return LinkKind::OwnPage;
    }
    return LinkKind::Outside;
}

BrowserPage::BrowserPage(QWebEngineProfile* profile, QList<QDir> ownFolders, Handlers handlers,
                         QObject* parent)
    : QWebEnginePage(profile, parent), ownFolders_(std::move(ownFolders)),
      handlers_(std::move(handlers)) {}

bool BrowserPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    switch (ClassifyLink(url, ownFolders_)) {
    case LinkKind::ToolLink:
        if (handlers_.toolLink)
            handlers_.toolLink(url);
        return false;
    case LinkKind::Outside:
        // Only the tool's own pages may talk to it: anything else opens outside the tool.
        if (type == NavigationTypeLinkClicked)
            QDesktopServices::openUrl(url);
        return false;
    case LinkKind::OwnPage:
        // A page made in memory is the tool's own only when the tool shows it.
        if (url.scheme() == "data" && type == NavigationTypeLinkClicked)
            return false;
        break;
    }
    if (!isMainFrame || !handlers_.leavingForm)
        return true;
    return handlers_.leavingForm(url);
}

} // namespace tolvar
