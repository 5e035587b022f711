// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QUrl>
#include <QWebEnginePage>

#include <functional>

namespace tolvar {

// The tool's own link scheme: a page asks the tool for an operation by following
// "quarlex3://<operation>?<arguments>".
inline constexpr char kToolLinkScheme[] = "quarlex3";

// Where a link of the browser leads.
enum class LinkKind { ToolLink, OwnPage, Outside };
// Pages of the install folder and the cases folder are the tool's own (only they reach the
// tool over the web channel); "about:blank" and pages made in memory count as its own too.
LinkKind ClassifyLink(const QUrl& url, const QList<QDir>& ownFolders);
// An address the desktop's web browser may be given: http or https, nothing else.
bool IsWebAddress(const QUrl& url);

// The page of the information browser: follows links between the tool's own pages, hands
// tool links the technician clicked to the screen, gives web addresses the technician
// clicked to the desktop's browser, and asks the screen before it leaves the work-order form
// (which saves it first). Its pages read no local files beside their own resources and
// reach nothing outside the tool's folders; what a page's script does by itself never
// leaves the browser.
class BrowserPage final : public QWebEnginePage {
public:
    struct Handlers {
        std::function<void(const QUrl&)> toolLink;
        // Leaving the work-order form for this address: true lets the page go on now.
        std::function<bool(const QUrl&)> leavingForm;
    };
    BrowserPage(QWebEngineProfile* profile, QList<QDir> ownFolders, Handlers handlers,
                QObject* parent);
    // The technician clicked or pressed a key in the page: the next link followed is theirs.
    void NoteUserInput();

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

private:
    // A link followed now was clicked by the technician (a script's click comes alone).
    bool takeUserClick(NavigationType type, bool isMainFrame);

    QList<QDir> ownFolders_;
    Handlers handlers_;
    QElapsedTimer userInput_;
};

} // namespace tolvar
