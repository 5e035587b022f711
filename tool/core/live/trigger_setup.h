// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "binding/screen_services.h"
#include "items/item_model.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tolvar {

// What the snapshot trigger setup offers and stores, without widgets: the items a value
// can be compared on, the trouble codes, an item's range in the units shown, the check of
// the value typed, and arming or clearing the shared trigger.
class TriggerSetupModel {
public:
    TriggerSetupModel(SnapshotTrigger& trigger, ItemModel& model, UnitConversion convert);

    // Item positions offered for a data-item trigger, in item order: grid items (not
    // manufacturer-only unless superUser) whose values are numbers or flags.
    std::vector<int> DataItems(bool superUser) const;
    // The trouble codes as "code description" with the description already translated.
    std::vector<std::string>
    TroubleCodes(const std::function<std::string(const std::string&)>& translate) const;

    struct Range {
        double minimum = 0;
        double maximum = 0;
    };
    // The item's GraphLow..GraphHigh in the units shown; open without a graph range.
    Range RangeOf(int position) const;
    static bool IsFlag(const RequestItem& item) { return item.ConversionType == "Bitmap"; }
    // The typed value when it is a number within the range; nothing for an empty text,
    // "-", "." or a value outside.
    static std::optional<double> AcceptedValue(const std::string& text, const Range& range);

    // Arms a data-item trigger (a flag compares equal to -1 for True, 0 for False).
    void ArmDataItem(int position, int32_t comparison, double value);
    // Arms a trouble-code trigger: the code's position in the vehicle's codes, -1 for any.
    void ArmTroubleCode(int codePosition);
    void Clear();
    const TriggerDefinition& Trigger() const { return trigger_.TriggerSetup; }

private:
    SnapshotTrigger& trigger_;
    ItemModel& model_;
    UnitConversion convert_;
};

} // namespace tolvar
