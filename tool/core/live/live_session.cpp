// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/live_session.h"

#include <algorithm>

namespace tolvar {

namespace {

// Replay ignores any recorded value older than this many seconds before the slider position.
constexpr double kReplayWindowSeconds = 4250;
constexpr double kAxisSeconds = 30;

} // namespace

// A comparison code other than 0, 1 or 2 is never met.
bool MeetsComparison(double value, int32_t comparison, double threshold) {
    switch (comparison) {
    case 0:
        return value == threshold;
    case 1:
        return value > threshold;
    case 2:
        return value < threshold;
    default:
        return false;
    }
}

LiveSession::LiveSession(ItemPolling& polling, LiveRecording& recorder, ItemModel& model,
                         bool linkUp, bool keepsItems)
    : polling_(polling), recorder_(recorder), model_(model), linkUp_(linkUp),
      keepsItems_(keepsItems) {}

// Every change of state reaches the screen through this call, and having no subscriber is allowed.
void LiveSession::changed() {
    if (Changed)
        Changed();
}

void LiveSession::Open() {
    mode_ = RecordingMode::Live;
    slider_ = {};
    recorder_.ResetDataBuffers();
    changed();
}

void LiveSession::ResetSlider() {
    slider_.minimum = 0;
    slider_.maximum = kAxisSeconds;
    slider_.value = 0;
    changed();
}

void LiveSession::Continue(const LiveSession& other) {
    mode_ = other.mode_;
    slider_ = other.slider_;
    changed();
}

// Kind 0 is the data-item trigger. It matches the item by ReqID.
bool LiveSession::TriggersOn(const RequestItem& item) const {
    const TriggerDefinition& trigger = recorder_.Trigger().TriggerSetup;
    return trigger.defined && trigger.kind == 0 && trigger.item == item.ReqID;
}

bool LiveSession::OfferValue(const ShownValue& value, const RequestItem& item) {
    SnapshotTrigger& live = recorder_.Trigger();
    if (!live.TriggerArmed || !TriggersOn(item))
        return false;
    const std::optional<double> number = NumberOf(value);
    // A value that is not a number never fires the trigger.
    if (!number || !MeetsComparison(*number, live.TriggerSetup.comparison, live.TriggerSetup.value))
        return false;
    Mark();
    live.TriggerArmed = false;
    return true;
}

bool LiveSession::OfferFaultCodes(const std::string& list) {
    SnapshotTrigger& live = recorder_.Trigger();
    // While a data-item trigger is set, the trouble-code poll is stopped and the list is ignored.
    if (live.TriggerSetup.kind == 0) {
        polling_.StopItem("TCTrigger", -1);
        return false;
    }
    const std::string codes = MatchCodeTags(model_, list);
    if (codes.empty() || !live.TriggerSetup.defined || !live.TriggerArmed)
        return false;
    // The trigger value is -1 for any code, or a 1-based position in TroubleCodes. With 3, the
    // trigger fires only when the third code's CSTag is found among the matched codes.
    const int position = static_cast<int>(live.TriggerSetup.value);
    const bool anyCode = position == -1;
    const bool thisCode =
        model_.HasTroubleCodes() && position >= 1 &&
        position <= static_cast<int>(model_.TroubleCodes->size()) &&
        FindCodeEntry(codes,
                      (*model_.TroubleCodes)[static_cast<std::size_t>(position - 1)].CSTag) !=
            std::string::npos;
    if (!anyCode && !thisCode)
        return false;
    Mark();
    live.TriggerArmed = false;
    return true;
}

bool LiveSession::Mark() {
    const RecordBuffer& ring = recorder_.Recording();
    if (ring.Empty() || !linkUp_ || mode_ != RecordingMode::Live)
        return false;
    // The newest entry, also when the ring has just wrapped (its write position is 0 then).
    recorder_.Trigger().TriggerTime = ring.Newest().TimeStamp + 1;
    mode_ = RecordingMode::Marked;
    slider_.mark = slider_.value;
    changed();
    return true;
}

void LiveSession::Stop() {
    // The item list is cloned before polling stops, so Resume can restore it.
    if (keepsItems_ && model_.HasItems())
        model_.SavedItems = ItemModel::CloneItems(*model_.Items);
    polling_.StopAllItems();
    recorder_.SetLiveData(false);
    mode_ = RecordingMode::Stopped;
    if (slider_.value != slider_.maximum)
        slider_.maximum = std::max(slider_.value, slider_.minimum + 0.001);
    // The axis starts no earlier than the ring's oldest value, so that no slider position is
    // left without recorded values.
    const RecordBuffer& ring = recorder_.Recording();
    if (!ring.Empty()) {
        // The oldest entry sits at index Count once the ring has wrapped, and at 0 before that.
        // Timestamps are in ms.
        const double oldest = ring.At(ring.Wrapped() ? ring.Count() : 0).TimeStamp / 1000.0;
        if (oldest > slider_.minimum && oldest < slider_.maximum)
            slider_.minimum = oldest;
    }
    changed();
}

void LiveSession::Resume(bool armed, int16_t codeTriggerId) {
    mode_ = RecordingMode::Live;
    slider_ = {};
    SnapshotTrigger& live = recorder_.Trigger();
    recorder_.SetLiveData(true);
    live.TriggerArmed = armed;
    if (keepsItems_ && model_.HasSavedItems())
        model_.Items = model_.SavedItems;
    recorder_.Recording().Clear();
    // After the items are back: started before, the trigger item's poll would be
    // forgotten by the restored list and its codes never reach the screen.
    if (armed && live.TriggerSetup.defined && live.TriggerSetup.kind == 1)
        polling_.StartItem("TCTrigger", -1, codeTriggerId);
    changed();
}

// The scan runs from newest to oldest. It goes from Count-1 down to 0, then from the end of the
// ring down to Count. Displayed keeps only the first hit for each item, which is its newest value
// at or before seconds.
std::map<int, ShownValue> LiveSession::Replay(double seconds) {
    std::map<int, ShownValue> shown;
    if (!model_.HasItems())
        return shown;
    slider_.value = seconds;
    for (RequestItem& item : *model_.Items)
        item.Displayed = false;
    const RecordBuffer& ring = recorder_.Recording();
    auto show = [&](int n) {
        const RecordEntry& entry = ring.At(n);
        if (entry.ItemIndex <= 0 || entry.ItemIndex > static_cast<int>(model_.Items->size()))
            return;
        RequestItem& item = model_.Item(entry.ItemIndex);
        const double t = entry.TimeStamp / 1000.0;
        if (item.Displayed || t < seconds - kReplayWindowSeconds || t > seconds)
            return;
        item.Displayed = true;
        shown.emplace(entry.ItemIndex, entry.Value);
    };
    for (int n = ring.Count() - 1; n >= 0; --n)
        show(n);
    if (ring.Wrapped())
        for (int n = RecordBuffer::kEntries - 1; n >= ring.Count(); --n)
            show(n);
    return shown;
}

// Also used by Stop's rule: the axis is never shorter than 0.001 s.
void LiveSession::SetAxis(double minimum, double maximum) {
    slider_.minimum = minimum;
    slider_.maximum = std::max(maximum, minimum + 0.001);
}

void LiveSession::SetSliderValue(double seconds) {
    slider_.value = seconds;
    changed();
}

// Only a marked session reports a trigger time.
std::optional<int32_t> LiveSession::TriggerTime() const {
    if (mode_ != RecordingMode::Marked)
        return std::nullopt;
    return recorder_.Trigger().TriggerTime;
}

} // namespace tolvar
