// SPDX-License-Identifier: GPL-3.0-or-later
// The manual pages: the tool's own manual browser, one window that every call navigates.
#include "main_window/main_window.h"

#include "diagnosis/code_details.h"
#include "forms/show_html.h"
#include "forms/translate_form.h"
#include "windows/theme.h"

#include <QTextBrowser>

namespace tolvar {

namespace {

constexpr char kManualBrowserName[] = "frmManualBrowser";

} // namespace

void MainWindow::OpenManual(const std::string& page, const std::string& anchor) {
    // The link is data: it only ever names a file inside the manuals folder.
    const std::optional<ManualTarget> target = ResolveManualTarget(
        values_.AppPath.toStdString() + "/Manuals", page, anchor, values_.Language.toStdString());
    auto* browser = dynamic_cast<HtmlWindow*>(manualBrowser_.data());
    const bool opened = browser != nullptr;
    if (!browser) {
        browser = new HtmlWindow(kManualBrowserName, Translate("Close"));
        browser->setProperty("tag", "Manual Browser");
        browser->AddHistoryButtons(Translate("Back"), Translate("Forward"));
        TranslateForm(*browser, texts_);
        ApplyTheme(*browser);
    }
    if (!target || !browser->Open(QString::fromStdString(target->file),
                                  QString::fromStdString(target->anchor))) {
        if (!opened)
            delete browser;
        ShowMessage(texts_.Translate("FailedManBrowserLoad") + " " +
                        texts_.Translate("ManualPageMissing") + " " + page + ".",
                    0, false);
        return;
    }
    if (!opened) {
        browser->setGeometry(area_.left(), area_.top(), area_.width(), area_.height() * 7 / 9);
        manualBrowser_ = browser;
    }
    browser->show();
    browser->raise();
    browser->activateWindow();
}

} // namespace tolvar
