// SPDX-License-Identifier: GPL-3.0-or-later
// The information browser's report list: data values, trouble codes and the controller's
// identification added to the work order as they come.
#include "info_browser/info_browser.h"

#include "binding/screen_services.h"
#include "ecu_enums.h"
#include "info_browser/ask_form.h"
#include "items/item_model.h"
#include "windows/screen_context.h"

#include <QDateTime>

namespace tolvar {

namespace {

// When a report was made, as the report list shows it.
std::string reportTime() {
    return QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss").toStdString();
}

} // namespace

// The tag is remembered so that GotData takes only one answer for it and Unloading can stop its
// polling if no answer came; the index is narrowed to int16_t for StartItem.
void InfoBrowser::SetupReportData(const QString& tag, int index) {
    const std::string item = tag.toStdString();
    reportTags_.insert(item);
    context_.Polling().StartItem(item, -1, static_cast<int16_t>(index));
}

void InfoBrowser::GotData(const ShownValue& value, RequestItem& item, int32_t /*ts*/) {
    // erase gives 0 for a tag not asked for or already answered, so each SetupReportData adds at
    // most one value and its polling stops after the first.
    if (!reportTags_.erase(item.tag))
        return;
    context_.Polling().StopItem(item.tag, -1);
    AddReportData(QString::fromStdString(item.TransText),
                  QString::fromStdString(ShownText(value, context_.Texts())),
                  context_.Translated(item.Units));
}

void InfoBrowser::GotFaultCodes(int position, const std::string& list) {
    // Used when the item model has no trouble-code definitions, so GotFCs always gets a list.
    const std::vector<TroubleCodeDef> none;
    const ItemModel& items = context_.Model();
    const auto entry =
        model_.GotFCs(position, list, items.HasTroubleCodes() ? *items.TroubleCodes : none,
                      context_.Texts(), context_.Polling());
    // Nothing is added when the model gives no entry for this position and list.
    if (!entry)
        return;
    form_->AddValue(*entry, reportTime());
}

void InfoBrowser::EcuIdUpdate(const QString& note) {
    EcuIdStatus(note.toStdString());
}

void InfoBrowser::EcuIdStatus(const std::string& note) {
    using Step = InfoBrowserModel::IdStep;
    Identification& ecu = context_.Ecu();
    const bool kokusan = ecu.ConnectedDevice() == eculink::ecuKokusan;
    // A lambda, so the identification is read again each time: once for the check and again when
    // the entries are added.
    const auto entries = [&] {
        return EcuIdEntries(ecu.IdHardware(), ecu.IdSoftware(), ecu.IdCustomer(), context_.Texts());
    };
    // Complete only for an ecuKokusan device whose identification yields exactly four entries.
    const bool complete = kokusan && entries().size() == 4;
    switch (model_.EcuIdUpdate(note, kokusan, complete)) {
    case Step::AddEntries:
        for (const ReportValue& entry : entries())
            form_->AddValue(entry, reportTime());
        break;
    case Step::AskAgain:
        // The answer comes back through EcuIdStatus, and the model then decides again.
        context_.Commands().SendCommand(kReadIdentificationCommand);
        break;
    case Step::GiveUp:
        context_.ShowMessage(context_.Translated("EcuIdNotRead").toStdString(), 0, true);
        break;
    case Step::NotOffered:
        context_.ShowMessage(context_.Translated("EcuIdNotOffered").toStdString(), 0, true);
        break;
    case Step::Ignore:
        break;
    }
}

void InfoBrowser::AddReport(const QString& description) {
    form_->AddReport(reportTime(), description.toStdString());
}

void InfoBrowser::AddReportData(const QString& label, const QString& value, const QString& units) {
    // Each value is stamped with the time it was added, not the time it was read.
    form_->AddValue({label.toStdString(), value.toStdString(), units.toStdString()}, reportTime());
}

} // namespace tolvar
