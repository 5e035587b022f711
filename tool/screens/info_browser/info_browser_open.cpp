// SPDX-License-Identifier: GPL-3.0-or-later
#include "info_browser/info_browser.h"

#include "texts/text_table.h"
#include "windows/screen_context.h"

#include <QByteArray>
#include <QtGlobal>

#include <unistd.h>

namespace tolvar {

namespace {

// The web engine refuses to start as root with its sandbox on, and ends the whole process.
// Only the tests and the demo turn the sandbox off; a tool run as root says so instead.
bool webEngineCanStart() {
    if (geteuid() != 0)
        return true;
    return qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX") ||
           qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").contains("--no-sandbox");
}

} // namespace

ScreenWindow* InfoBrowser::Open(ScreenContext& context) {
    if (!webEngineCanStart()) {
        context.ShowMessage(context.Texts().Translate("InfoBrowserAsRoot"), 0, true);
        return nullptr;
    }
    return new InfoBrowser(context);
}

} // namespace tolvar
