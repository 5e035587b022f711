// SPDX-License-Identifier: GPL-3.0-or-later
#include "info_browser/page_bridge.h"

namespace tolvar {

PageBridge::PageBridge(PageOperations& operations, QObject* parent)
    : QObject(parent), operations_(operations) {}

void PageBridge::NewCase() {
    operations_.NewCase();
}

void PageBridge::CurrentCase(const QString& tab) {
    operations_.CurrentCase(tab);
}

void PageBridge::SelectedCase(const QString& caseFile, const QString& tab) {
    operations_.SelectedCase(caseFile, tab);
}

void PageBridge::ShowTab(bool reload) {
    operations_.ShowTab(reload);
}

void PageBridge::SetupReportData(const QString& tag, int index) {
    operations_.SetupReportData(tag, index);
}

void PageBridge::EcuIdUpdate(const QString& note) {
    operations_.EcuIdUpdate(note);
}

void PageBridge::AddReport(const QString& description) {
    operations_.AddReport(description);
}

void PageBridge::AddReportData(const QString& label, const QString& value, const QString& units) {
    operations_.AddReportData(label, value, units);
}

} // namespace tolvar
