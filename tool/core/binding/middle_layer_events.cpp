// SPDX-License-Identifier: GPL-3.0-or-later
// The comm server's events as the binding takes them: queued as they come, handed to the
// screen and the recording on the next tick, in the order they came.
#include "binding/middle_layer.h"

#include "settings/debug_bits.h"

#include <QtGlobal>

namespace tolvar {

namespace {

// True only for the integer form of a raw value. Flag bits, the two-step bit and the scaled
// base-timing value are read only from integer values.
bool isNumber(const RawData& raw) {
    return std::holds_alternative<int32_t>(raw);
}

} // namespace

// Each entry must end in '/'. Text after the last slash is ignored, and empty entries ("//") fail
// the end > start test. The copy keeps its slash: "C1202/H3501/" with 'C' runs substr(1, 5),
// giving "1202/".
std::string SplitFaultList(const std::string& list, char letter) {
    std::string out;
    std::size_t start = 0;
    for (auto end = list.find('/'); end != std::string::npos; end = list.find('/', start)) {
        if (end > start && list[start] == letter)
            out += list.substr(start + 1, end - start);
        start = end + 1;
    }
    return out;
}

void MiddleLayer::OnCommStatus(int32_t status) {
    host_.HandleCommStatus(status);
}

// Positions are 1-based, up to Items->size(). Data from an item nobody asked for stops that item
// at the server, unless a base-timing screen is open, where any item's value may carry the timing.
void MiddleLayer::OnNewData(int16_t itemNum, int32_t timeStamp, const RawData& raw) {
    if (!model_.HasItems() || itemNum < 1 || itemNum > static_cast<int>(model_.Items->size()))
        return;
    if (!baseTimingShown() && !model_.Item(itemNum).Requested) {
        StopItem("", itemNum);
        return;
    }
    queue({itemNum, timeStamp, raw, EventKind::Data});
}

void MiddleLayer::OnNewFaults(int16_t itemNum, int32_t timeStamp, const std::string& faults) {
    queue({itemNum, timeStamp, faults, EventKind::Faults});
}

void MiddleLayer::OnFaultsCleared(bool success) {
    // handleFaultsCleared reads only the success flag, so the item number and timestamp here are
    // not used downstream.
    queue({1, 2147483647, success, EventKind::FaultsCleared});
}

void MiddleLayer::queue(QueuedEvent event) {
    // A full queue means the UI has not ticked for many seconds; say so once per burst.
    const bool dropping = !queue_.Put(std::move(event));
    // overflowing_ follows the latest Put. The warning fires on the first drop after a successful
    // put and stays silent through a run of drops. The wake callback runs even when this event was
    // the one that displaced another.
    if (dropping && !overflowing_)
        qWarning("Event queue full: the oldest events are dropped (%llu so far)",
                 static_cast<unsigned long long>(queue_.Dropped()));
    overflowing_ = dropping;
    if (onEventQueued_)
        onEventQueued_();
}

void MiddleLayer::OnCommandComplete(bool success) {
    if (Screen* screen = host_.CurrentScreen())
        screen->CommandReturned(success);
}

// Both notes are recognised by prefix (rfind at 0 and compare at 0 both test "starts with").
void MiddleLayer::OnDamnIt(const std::string& note) {
    // The identification read (command 301) tells its end to the screen that asked for it.
    if (note.rfind("ecuIdStatus=", 0) == 0) {
        if (Screen* screen = host_.CurrentScreen())
            screen->EcuIdStatus(note);
        return;
    }
    const std::string prefix = "flashStatus=";
    // A bare "flashStatus=" with nothing after it is ignored.
    if (note.compare(0, prefix.size(), prefix) != 0 || note.size() <= prefix.size())
        return;
    flashStatusReceived_ = true;
    // Only the last character counts, as a digit: "flashStatus=3" gives 3.
    flashStatus_ = note.back() - '0';
}

void MiddleLayer::OnServerGone(CommServer* server) {
    // An old server ending after its hand-over is expected; the one in use is not.
    if (server == ecuObj_ && !host_.ShuttingDown())
        host_.HandleCommStatus(eculink::ecuCommLost);
}

// Events are taken one at a time until the queue is empty, the host is shutting down, or a handler
// ends the tick. Events left behind wait for the next call, still in arrival order.
void MiddleLayer::ProcessEvents() {
    while (queue_.Pending()) {
        if (host_.ShuttingDown())
            return;
        const QueuedEvent event = queue_.Take();
        bool endTick = false;
        switch (event.Kind) {
        case EventKind::Data:
            handleData(event, endTick);
            break;
        case EventKind::Faults:
            handleFaults(event);
            break;
        case EventKind::FaultsCleared:
            handleFaultsCleared(std::get<bool>(event.Value));
            break;
        // Free events carry nothing to hand on and are dropped.
        case EventKind::Free:
            break;
        }
        if (endTick)
            return;
    }
}

void MiddleLayer::handleData(const QueuedEvent& event, bool& endTick) {
    // The position is checked again at take time, against the item list as it stands now.
    if (!model_.HasItems() || event.ItemNum < 1 ||
        event.ItemNum > static_cast<int>(model_.Items->size()))
        return;
    const RawData& raw = std::get<RawData>(event.Value);
    const int p = event.ItemNum;
    if (baseTimingShown()) {
        // Only the BaseTime item's values are the timing (late values of items the screen
        // before polled are not), and every one queued is shown, the newest last.
        RequestItem* base = model_.FindItemByTag("BaseTime");
        if (base && base == &model_.Item(p) && isNumber(raw)) {
            // Scaled as raw * Multiplier + offset: raw 40, multiplier 0.5, offset -10 shows 10.
            const double value = std::get<int32_t>(raw) * base->Multiplier + base->offset;
            DeliverData(value, *base, event.TimeStamp - timeBase_);
        }
        return;
    }
    // The first data event after a reset fixes the time base. With base 5000, a stamp of 5250
    // gives rel 250.
    if (timeBase_ == 0)
        timeBase_ = event.TimeStamp;
    const int32_t rel = event.TimeStamp - timeBase_;
    // The event is already taken, so a value older than the base is lost and the rest of the queue
    // waits a tick.
    if (rel < 0) {
        if (DebugExtraDisplays(host_.DebugBits()))
            host_.ShowMessage("Negative timestamp.   Huh?", 0, false);
        endTick = true;
        return;
    }
    RequestItem& item = model_.Item(p);
    if (item.cType == "TWOSTEP") {
        // A TWOSTEP item steers the item right after it, so it is skipped when it is the last
        // item. With TwoStepBit 3, raw 0x08 selects the second conversion.
        if (p < static_cast<int>(model_.Items->size()) && isNumber(raw)) {
            RequestItem& main = model_.Item(p + 1);
            const bool second = (std::get<int32_t>(raw) & (1 << main.TwoStepBit)) != 0;
            main.UseSecondConversion = second;
        }
        return;
    }
    // An item no longer requested ends the tick; its value is neither recorded nor shown.
    if (!item.Requested) {
        endTick = true;
        return;
    }
    const ShownValue value = converter_.ConvertValue(item, raw);
    // Items with a negative ID are shown but never recorded.
    if (item.ID >= 0)
        recording_.Append({rel, static_cast<int16_t>(p), value});
    DeliverData(value, item, rel);
    item.LastTimeStamp = rel;
    // The other requested Bitmap items reading the same address byte take their bits from this one
    // raw value. Their recorded index is k + 1 because positions are 1-based. BitPos 2 with raw
    // 0b0100 gives true.
    if (isNumber(raw) && item.ConversionType == "Bitmap") {
        auto& items = *model_.Items;
        for (std::size_t k = 0; k < items.size(); ++k) {
            RequestItem& other = items[k];
            if (static_cast<int>(k) + 1 == p || !other.Requested ||
                other.ConversionType != "Bitmap" || other.ID == item.ID ||
                other.AddressLow != item.AddressLow)
                continue;
            const bool bit = (std::get<int32_t>(raw) & (1 << other.BitPos)) != 0;
            recording_.Append({rel, static_cast<int16_t>(k + 1), bit});
            DeliverData(bit, other, rel);
        }
    }
}

void MiddleLayer::handleFaults(const QueuedEvent& event) {
    const std::string& list = std::get<std::string>(event.Value);
    Screen* screen = host_.CurrentScreen();
    if (screen) {
        // Each watch item gets only its own letter's entries, addressed by its ReqID. The item
        // that raised the event is addressed by its position.
        if (const RequestItem* current = model_.FindItemByTag("ReadCurrent");
            current && current->Requested)
            screen->GotFaultCodes(current->ReqID, SplitFaultList(list, 'C'));
        if (const RequestItem* historic = model_.FindItemByTag("ReadHistoric");
            historic && historic->Requested)
            screen->GotFaultCodes(historic->ReqID, SplitFaultList(list, 'H'));
        // Another fault-list item (the trouble-code trigger) gets the current codes too.
        if (model_.HasItems() && event.ItemNum >= 1 &&
            event.ItemNum <= static_cast<int>(model_.Items->size())) {
            const RequestItem& own = model_.Item(event.ItemNum);
            if (own.Requested && own.tag != "ReadCurrent" && own.tag != "ReadHistoric")
                screen->GotFaultCodes(event.ItemNum, SplitFaultList(list, 'C'));
        }
        if (DebugExtraDisplays(host_.DebugBits()) && model_.HasItems() && event.ItemNum >= 1 &&
            event.ItemNum <= static_cast<int>(model_.Items->size()))
            screen->ShowRawFaults("raw: " + model_.Item(event.ItemNum).tag + " = " + list);
    }
    // Runs whether or not a screen is open.
    host_.ProcessUiEvents();
}

void MiddleLayer::handleFaultsCleared(bool success) {
    Screen* screen = host_.CurrentScreen();
    // The tool's own message, shown centred for 1000 ms, is used only when no screen takes the
    // result.
    if (screen && screen->CodesCleared(success))
        return;
    host_.ShowMessage(texts_.Translate(success ? "Faults successfully cleared."
                                               : "FAILURE: Faults NOT successfully cleared!"),
                      1000, true);
}

void MiddleLayer::DeliverData(const ShownValue& value, RequestItem& item, int32_t rel) {
    Screen* screen = host_.CurrentScreen();
    if (!screen)
        return;
    screen->GotData(value, item, rel);
    RecordingControls* controls = screen->Recording();
    if (!controls)
        return;
    // The slider follows the newest data while it stands at the axis end or where the last
    // value put it (the user has not moved it); the axis scrolls once the end is reached.
    const double seconds = rel / 1000.0;
    // Following is judged before the slider moves. A user who dragged it elsewhere keeps it there,
    // and the stop rule below is then held back.
    const bool following = controls->SliderValue() >= controls->AxisMaximum() ||
                           controls->SliderValue() == lastSliderValue_;
    if (controls->SliderValue() >= controls->AxisMaximum())
        controls->SetAxis(seconds - 30, seconds);
    controls->SetSliderValue(seconds);
    lastSliderValue_ = seconds;
    const auto trigger = controls->TriggerTime();
    // Stops 10 s after the trigger mark: mark 20000 ms, rel 30000 ms presses stop.
    if (controls->StopEnabled() && trigger && rel - *trigger >= 10000 && following)
        controls->PressStop();
}

} // namespace tolvar
