// SPDX-License-Identifier: GPL-3.0-or-later
#include "diagnosis/diagnose_session.h"

#include "conversion/value_conversion.h"
#include "ecu_enums.h"

#include <algorithm>
#include <cctype>

namespace tolvar {

namespace {

constexpr char kAnyCode[] = "Any Code";

bool sameNoCase(const std::string& a, const std::string& b) {
    // The four-iterator form of std::equal returns false when the lengths differ. An empty slot
    // therefore never matches a non-empty name.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

} // namespace

DiagnoseSession::DiagnoseSession(Services services)
    : services_(std::move(services)), runner_(*this) {
    runner_.WatchID = kWatchID;
}

bool DiagnoseSession::RequestSignal(const std::string& name) {
    ItemModel& model = services_.model;
    // Group and RTC items are refused. RTC items are the fault lists that the code watch polls
    // itself.
    const RequestItem* item = model.HasItems() ? model.FindItemByTag(name) : nullptr;
    if (!item || item->cType == "GROUP" || item->cType == "RTC")
        return false;
    // The first empty slot is taken. For example, with slots 1 and 2 in use, index 2 is free and
    // the item polls with display id 3.
    const auto free = std::find(slots_.begin(), slots_.end(), std::string());
    if (free == slots_.end())
        return false;
    *free = name;
    services_.polling.StartItem(name, -1, static_cast<int16_t>(free - slots_.begin() + 1));
    return true;
}

void DiagnoseSession::ReleaseSignal(const std::string& name) {
    // The item goes by its own tag, however the chart spells the name.
    std::string tag = name;
    // Every slot holding the name in any case is cleared. The stop uses the slot's spelling, or
    // the name as given when no slot held it.
    for (std::string& slot : slots_) {
        if (sameNoCase(slot, name)) {
            tag = slot;
            slot.clear();
        }
    }
    services_.polling.StopItem(tag, -1);
}

void DiagnoseSession::GotData(const ShownValue& value, RequestItem& item) {
    const int slot = item.ID;
    // Data for an id outside 1..kSignalSlots, or for a slot already released, stops that item so
    // that it no longer polls.
    if (slot < 1 || slot > kSignalSlots || slots_[static_cast<std::size_t>(slot - 1)].empty()) {
        services_.polling.StopItem(item.tag, -1);
        return;
    }
    // Only numbers go through the unit formulas; a text value is shown as it is.
    std::optional<double> metric;
    // A boolean is shown against a range as 1 or 0. A non-numeric value leaves metric empty and
    // reaches the runner as text only.
    if (const auto* on = std::get_if<bool>(&value))
        metric = *on ? 1.0 : 0.0;
    else if (const std::optional<double> number = NumberOf(value))
        metric = item.Units == item.MetricUnits
                     ? *number
                     : services_.convertUnits(*number, item.Units, item.MetricUnits);
    runner_.SignalValue(slots_[static_cast<std::size_t>(slot - 1)], metric,
                        ShownText(value, services_.texts), services_.texts.Translate(item.Units));
}

// An en dash between the ends, so that a negative low end reads as one ("-22 – 266 °F").
std::string DiagnoseSession::ExpectedRange(const std::string& signal, double low, double high) {
    const RequestItem* item =
        services_.model.HasItems() ? services_.model.FindItemByTag(signal) : nullptr;
    if (!item)
        return FormatNumber(low, "0") + " – " + FormatNumber(high, "0");
    auto shown = [&](double metric) {
        // The conversion runs from metric to the units in use, the reverse of GotData, so the
        // range reads in the same units as the live value.
        const double value = item->Units == item->MetricUnits
                                 ? metric
                                 : services_.convertUnits(metric, item->MetricUnits, item->Units);
        return FormatNumber(value, item->FormatString.empty() ? "0" : item->FormatString);
    };
    return shown(low) + " – " + shown(high) + " " + services_.texts.Translate(item->Units);
}

void DiagnoseSession::WatchCode(const std::string& code, int32_t statusMask) {
    // Stopping first drops the previous watch's positions and reports, so answers from an earlier
    // step cannot complete this one.
    StopCodeWatch();
    selectedCode_ = code;
    statusMask_ = 0;
    ItemModel& model = services_.model;
    if (model.HasItems()) {
        for (std::size_t k = 0; k < model.Items->size(); ++k) {
            const RequestItem& item = (*model.Items)[k];
            // Only RTC items whose bit is set in the step's mask are polled, each at its 1-based
            // position with kWatchID. statusMask_ keeps just the bits actually found among the
            // items.
            const int32_t bit = 1 << item.BitPos;
            if (item.cType != "RTC" || (statusMask & bit) == 0)
                continue;
            statusMask_ |= bit;
            watched_.push_back(static_cast<int>(k) + 1);
            services_.polling.StartItem("", static_cast<int>(k) + 1, kWatchID);
        }
    }
    // Nothing to watch gives no fault list ever: the chart hears "not present" at once.
    if (watched_.empty())
        runner_.CodeState(selectedCode_, false);
}

void DiagnoseSession::StopCodeWatch() {
    for (int position : watched_)
        services_.polling.StopItem("", position);
    watched_.clear();
    reported_.clear();
}

void DiagnoseSession::GotFaultCodes(int position, const std::string& list) {
    ItemModel& model = services_.model;
    if (!model.HasItems() || position < 1 || position > static_cast<int>(model.Items->size()))
        return;
    const RequestItem& item = model.Item(position);
    // A fault list not started by this watch, or carrying another display id, is stopped and
    // otherwise ignored.
    if (item.ID != kWatchID ||
        std::find(watched_.begin(), watched_.end(), position) == watched_.end()) {
        services_.polling.StopItem(item.tag, -1);
        return;
    }
    if (model.HasTroubleCodes()) {
        const int32_t bit = 1 << item.BitPos;
        for (TroubleCodeDef& code : *model.TroubleCodes) {
            // Each list sets or clears its own bit in every code's StatusBits. A code that leaves
            // the current list but stays in another list remains present.
            const bool present = FindCodeEntry(list, code.CSTag) != std::string::npos;
            code.StatusBits = present ? (code.StatusBits | bit) : (code.StatusBits & ~bit);
        }
    }
    if (std::find(reported_.begin(), reported_.end(), position) == reported_.end())
        reported_.push_back(position);
    answerCodeWatch();
}

// Answered once every watched list has spoken, so that a code only in the historic list is
// not first reported absent by the current one.
void DiagnoseSession::answerCodeWatch() {
    // For example, with two lists watched, the first report waits (1 < 2) and the second answers.
    // After that, every further report answers again.
    if (reported_.size() < watched_.size())
        return;
    const ItemModel& model = services_.model;
    bool present = false;
    if (model.HasTroubleCodes())
        present = std::any_of(model.TroubleCodes->begin(), model.TroubleCodes->end(),
                              [this](const TroubleCodeDef& code) {
                                  // "Any Code" matches any code flagged in a watched list, by
                                  // exact comparison. Otherwise the PCode must equal the chart's
                                  // code.
                                  return (code.StatusBits & statusMask_) != 0 &&
                                         (selectedCode_ == kAnyCode || code.PCode == selectedCode_);
                              });
    runner_.CodeState(selectedCode_, present);
}

void DiagnoseSession::ClearCodes(std::function<void(bool cleared)> done) {
    // The round number lets a timer from an earlier clearing, or one left over after Stop, find
    // itself stale and do nothing.
    const int round = ++clearRound_;
    clearDone_ = std::move(done);
    services_.codes.ClearFaults();
    services_.timeout(kClearLimitMs, [this, round] {
        if (round != clearRound_ || !clearDone_)
            return;
        // No answer in time: the codes are not known to be cleared.
        std::function<void(bool)> waiting = std::move(clearDone_);
        clearDone_ = nullptr;
        waiting(false);
    });
}

bool DiagnoseSession::CodesCleared(bool success) {
    // If the timeout has already answered false, a late server answer finds nothing waiting and
    // returns false.
    if (!clearDone_)
        return false;
    std::function<void(bool)> waiting = std::move(clearDone_);
    clearDone_ = nullptr;
    waiting(success);
    return true;
}

std::string DiagnoseSession::TranslateText(const std::string& key) {
    return services_.texts.Translate(key);
}

bool DiagnoseSession::QueryConnected() {
    // Any status other than ecuCommOK, including initializing, counts as not connected.
    return QueryCommStatus() == eculink::ecuCommOK;
}

int32_t DiagnoseSession::QueryCommStatus() {
    return services_.commStatus();
}

void DiagnoseSession::Stop() {
    runner_.StopChart();
    services_.polling.StopAllItems();
    slots_.fill(std::string());
    watched_.clear();
    reported_.clear();
    clearDone_ = nullptr;
    // Bumping the round discards a pending clearing timer along with its callback.
    ++clearRound_;
}

} // namespace tolvar
