// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QHBoxLayout;
class QLabel;
class QString;
class QTextBrowser;

namespace tolvar {

// Shows a page made in memory (a loading note, a report, a "no manual" page) in a browser
// control; a missing browser is ignored.
void ShowHtml(QTextBrowser* browser, const QString& html);

// A borderless window that shows pages of the data folder (the help pages) in the tool
// itself, so they open without a desktop web browser: the page's title, the page with its
// links followed inside the window, and a close button. It deletes itself when closed.
class HtmlWindow final : public QWidget {
public:
    HtmlWindow(const QString& objectName, const QString& closeText);
    // Shows a page file at an anchor ("" its top); false when it cannot be read.
    bool Open(const QString& path, const QString& anchor = {});
    // Back and forward through the pages shown, as buttons before the close button.
    void AddHistoryButtons(const QString& backText, const QString& forwardText);
    QTextBrowser& Browser() const { return *browser_; }

private:
    void showTitle();

    QLabel* title_;
    QTextBrowser* browser_;
    QHBoxLayout* top_;
};

} // namespace tolvar
