#pragma once

class QString;
class QTextBrowser;

namespace tolvar {

// Shows a page made in memory (a loading note, a report, a "no manual" page) in a browser
// control; a missing browser is ignored.
void ShowHtml(QTextBrowser* browser, const QString& html);

} // namespace tolvar
