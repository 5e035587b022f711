// SPDX-License-Identifier: GPL-3.0-or-later
#include "info_browser/page_bridge.h"

namespace tolvar {

// shown_ is asked again on every call, so each gate follows the page shown when a script calls,
// not the page shown when the bridge was built.
PageBridge::PageBridge(PageOperations& operations, std::function<PageRole()> shown, QObject* parent)
    : QObject(parent), operations_(operations), shown_(std::move(shown)) {}

// True for both ToolPage and WorkOrderForm, so the form reaches the case operations too; only
// PageRole::Other is shut out.
bool PageBridge::toolPage() const {
    return shown_() != PageRole::Other;
}

bool PageBridge::form() const {
    return shown_() == PageRole::WorkOrderForm;
}

void PageBridge::NewCase() {
    if (toolPage())
        operations_.NewCase();
}

void PageBridge::CurrentCase(const QString& tab) {
    if (toolPage())
        operations_.CurrentCase(tab);
}

void PageBridge::SelectedCase(const QString& caseId, const QString& tab) {
    if (toolPage())
        operations_.SelectedCase(caseId, tab);
}

// From here down the report operations pass only while the work-order form is shown; a call from
// any other page is dropped with nothing returned to the script.
void PageBridge::ShowTab(bool reload) {
    if (form())
        operations_.ShowTab(reload);
}

void PageBridge::SetupReportData(const QString& tag, int index) {
    if (form())
        operations_.SetupReportData(tag, index);
}

void PageBridge::EcuIdUpdate(const QString& note) {
    if (form())
        operations_.EcuIdUpdate(note);
}

void PageBridge::AddReport(const QString& description) {
    if (form())
        operations_.AddReport(description);
}

void PageBridge::AddReportData(const QString& label, const QString& value, const QString& units) {
    if (form())
        operations_.AddReportData(label, value, units);
}

} // namespace tolvar
