// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/trigger_setup.h"

#include <limits>

namespace tolvar {

namespace {

// Items whose values are texts (codes, hex, strings): no comparison can hold on them.
bool shownAsText(const RequestItem& item) {
    // The conversion types whose values are shown as text are kept out of data-item triggers.
    return item.ConversionType == "Special" || item.ConversionType == "RevHex" ||
           item.ConversionType == "BCD1";
}

} // namespace

TriggerSetupModel::TriggerSetupModel(SnapshotTrigger& trigger, ItemModel& model,
                                     UnitConversion convert)
    : trigger_(trigger), model_(model), convert_(std::move(convert)) {}

std::vector<int> TriggerSetupModel::DataItems(bool superUser) const {
    std::vector<int> offered;
    if (!model_.HasItems())
        return offered;
    // Positions are 1-based, which matches model_.Item.
    for (int position = 1; position <= static_cast<int>(model_.Items->size()); ++position) {
        const RequestItem& item = model_.Item(position);
        if (item.DataGrid && (!item.ManufOnly || superUser) && !shownAsText(item))
            offered.push_back(position);
    }
    return offered;
}

std::vector<std::string> TriggerSetupModel::TroubleCodes(
    const std::function<std::string(const std::string&)>& translate) const {
    std::vector<std::string> codes;
    if (!model_.HasTroubleCodes())
        return codes;
    for (const TroubleCodeDef& code : *model_.TroubleCodes)
        codes.push_back(code.PCode + " " + translate(code.Phrase));
    return codes;
}

TriggerSetupModel::Range TriggerSetupModel::RangeOf(int position) const {
    const RequestItem& item = model_.Item(position);
    // An item without a graph range (both limits 0) accepts any value.
    if (item.GraphLow == 0 && item.GraphHigh == 0)
        return {-std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
    Range range{item.GraphLow, item.GraphHigh};
    // The signed limit is converted: -40 degrees C is -40 degrees F, not -104.
    if (item.Units != item.MetricUnits && item.MetricUnits != item.EnglishUnits) {
        // The limits are held in metric units and are converted into the English units shown only
        // when the item displays them and the two units differ.
        range.minimum = convert_(range.minimum, item.MetricUnits, item.EnglishUnits);
        range.maximum = convert_(range.maximum, item.MetricUnits, item.EnglishUnits);
    }
    return range;
}

std::optional<double> TriggerSetupModel::AcceptedValue(const std::string& text,
                                                       const Range& range) {
    // Both ends are inclusive. With a range of 0..100, "100" is accepted and "100.5" is refused.
    const std::optional<double> value = NumberOf(text);
    if (!value || *value < range.minimum || *value > range.maximum)
        return std::nullopt;
    return value;
}

void TriggerSetupModel::ArmDataItem(int position, int32_t comparison, double value) {
    TriggerDefinition& trigger = trigger_.TriggerSetup;
    // Kind 0 marks a data-item trigger; ArmTroubleCode uses 1. Each arm sets the definition and
    // the armed flag together.
    trigger.kind = 0;
    trigger.item = static_cast<int16_t>(position);
    // For a flag item, the comparison is stored as 0 whatever was passed in; only the value tells
    // True from False.
    trigger.comparison = IsFlag(model_.Item(position)) ? 0 : comparison;
    trigger.value = value;
    trigger.defined = true;
    trigger_.TriggerArmed = true;
}

void TriggerSetupModel::ArmTroubleCode(int codePosition) {
    TriggerDefinition& trigger = trigger_.TriggerSetup;
    const RequestItem* codes = model_.FindItemByTag("TCTrigger");
    trigger.kind = 1;
    // The item is the ReqID of the vehicle's "TCTrigger" item, or 0 when the vehicle has none. The
    // comparison is left as it was.
    trigger.item = static_cast<int16_t>(codes ? codes->ReqID : 0);
    trigger.value = codePosition;
    trigger.defined = true;
    trigger_.TriggerArmed = true;
}

void TriggerSetupModel::Clear() {
    // The other fields stay as they are; the next arm overwrites them.
    trigger_.TriggerSetup.defined = false;
    trigger_.TriggerArmed = false;
}

} // namespace tolvar
