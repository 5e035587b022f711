// SPDX-License-Identifier: GPL-3.0-or-later
#include "info_browser/browser_page.h"

#include <QDesktopServices>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>

namespace tolvar {

namespace {

// How long after the technician's click or key the link it followed may come.
constexpr qint64 kUserClickMs = 1500;

// Every request a page makes (its images, styles, frames, scripts' fetches) stays inside
// the tool's own folders: nothing a page read can be sent out by loading an address.
class OwnFoldersOnly final : public QWebEngineUrlRequestInterceptor {
public:
    OwnFoldersOnly(QList<QDir> ownFolders, QObject* parent)
        : QWebEngineUrlRequestInterceptor(parent), ownFolders_(std::move(ownFolders)) {}
    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        if (ClassifyLink(info.requestUrl(), ownFolders_) != LinkKind::OwnPage)
            info.block(true);
    }

private:
    const QList<QDir> ownFolders_;
};

} // namespace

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

bool IsWebAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return (scheme == "http" || scheme == "https") && !url.host().isEmpty();
}

BrowserPage::BrowserPage(QWebEngineProfile* profile, QList<QDir> ownFolders, Handlers handlers,
                         QObject* parent)
    : QWebEnginePage(profile, parent), ownFolders_(std::move(ownFolders)),
      handlers_(std::move(handlers)) {
    QWebEngineSettings* web = settings();
    web->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    web->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    web->setAttribute(QWebEngineSettings::AllowRunningInsecureContent, false);
    web->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    web->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    web->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
    web->setAttribute(QWebEngineSettings::AllowWindowActivationFromJavaScript, false);
    web->setAttribute(QWebEngineSettings::HyperlinkAuditingEnabled, false);
    web->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
    web->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    web->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    web->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    web->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
    web->setAttribute(QWebEngineSettings::WebRTCPublicInterfacesOnly, true);
    setUrlRequestInterceptor(new OwnFoldersOnly(ownFolders_, this));
}

void BrowserPage::NoteUserInput() {
    userInput_.start();
}

bool BrowserPage::takeUserClick(NavigationType type, bool isMainFrame) {
    // The engine reports a script's a.click() as a clicked link too: only one that follows
    // the technician's own input counts, and each input counts once.
    const bool clicked = type == NavigationTypeLinkClicked && isMainFrame && userInput_.isValid() &&
                         userInput_.elapsed() < kUserClickMs;
    if (clicked)
        userInput_.invalidate();
    return clicked;
}

bool BrowserPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    switch (ClassifyLink(url, ownFolders_)) {
    case LinkKind::ToolLink:
        if (takeUserClick(type, isMainFrame) && handlers_.toolLink)
            handlers_.toolLink(url);
        return false;
    case LinkKind::Outside:
        // Only the tool's own pages are shown here: a web address the technician clicked
        // opens in the desktop's browser, anything else (file:, other schemes) nowhere.
        if (IsWebAddress(url) && takeUserClick(type, isMainFrame))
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
