// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine_procedures/tps_auto_learn.h"

#include "ecu_enums.h"
#include "texts/text_table.h"

#include <array>
#include <cstdio>
#include <utility>

namespace tolvar {

namespace {

// The condition items, started under the display ids 1 to 7 in this order.
constexpr std::array<const char*, 7> kConditionTags = {
    "AfterStrtFlg",        "STEFlag",          "ClosedLoop", "LamWarmUp",
    "AutoLearnOutOfRange", "DK1RPMRangeDelay", "O2WakeDelay"};
// Each bit of seenMask_ stands for one condition id, bit id-1: ids 1 to 5 give 1+2+4+8+16 = 31 and
// ids 1 to 7 give 127, so these compare the mask against "every item of the step reported since
// the mask was cleared".
constexpr int kFirstFiveSeen = 31;
constexpr int kAllSevenSeen = 127;
constexpr const char* kLearnedTag = "AutoLearnDone";
constexpr const char* kCurrentCodesTag = "ReadCurrent";
// Codes the controller sets for itself during a learn.
constexpr std::array<const char*, 2> kLearnCodes = {"02151E/", "02111E/"};

} // namespace

TpsAutoLearn::TpsAutoLearn(const TextTable& texts, AutoLearnPort& port, bool debug)
    : texts_(texts), port_(port), debug_(debug) {}

// Cuts the list into entries that each keep their trailing '/', so they compare directly with
// kLearnCodes; text after the last '/' is dropped, and "02151E/1202/" gives "1202/".
std::string TpsAutoLearn::WithoutLearnCodes(const std::string& matchedCodes) {
    std::string out;
    std::size_t start = 0;
    for (auto end = matchedCodes.find('/'); end != std::string::npos;
         end = matchedCodes.find('/', start)) {
        const std::string entry = matchedCodes.substr(start, end - start + 1);
        bool learnCode = false;
        for (const char* code : kLearnCodes)
            learnCode = learnCode || entry == code;
        if (!learnCode)
            out += entry;
        start = end + 1;
    }
    return out;
}

// Clears every flag, the mask and the saved link state so a reopened procedure starts fresh; the
// RPM item starts before state 0 so the meter runs through every step.
void TpsAutoLearn::Start() {
    flags_ = {};
    seenMask_ = 0;
    savedState_ = 0;
    port_.StartItem("RPM", kRpmId);
    showLamps();
    enter(AlChecking);
}

// Only a change of text reaches the port; the same text again with another colour is not re-sent.
void TpsAutoLearn::status(const std::string& text, AutoLearnColour colour) {
    if (text == status_)
        return;
    status_ = text;
    port_.ShowStatus(text, colour);
}

void TpsAutoLearn::debugLine(const std::string& line) {
    if (!debug_)
        return;
    log_.push_back(line);
    port_.DebugLogChanged(log_);
}

// Sets state_ first and then does the step's entry work; the moves between steps happen in
// transition() and CommStatus().
void TpsAutoLearn::enter(int state) {
    state_ = state;
    debugLine("Step #" + std::to_string(state));
    switch (state) {
    case AlChecking:
        status(texts_.Translate("Checking status"));
        port_.StartItem(kLearnedTag, kLearnedId);
        break;
    case AlReadingCodes:
        status(texts_.Translate("AL_MonitorSensors"));
        port_.StartItem(kCurrentCodesTag, -1);
        break;
    case AlCodesPresent:
        status(texts_.Translate("AL_TCExists"));
        break;
    // The learn command goes out before ids 1 to 5 start, so the condition values read come after
    // the learn was asked for.
    case AlMonitoringConditions:
        port_.SendCommand(kLearnCommand);
        status(texts_.Translate("AL_MonitorConditions"));
        for (int16_t id = 1; id <= 5; ++id)
            port_.StartItem(kConditionTags[static_cast<std::size_t>(id - 1)], id);
        break;
    // Ids 1 to 5 are not stopped here: they keep reporting, so the delays step still sees them and
    // can fall back.
    case AlMonitoringDelays:
        for (int16_t id = 6; id <= 7; ++id)
            port_.StartItem(kConditionTags[static_cast<std::size_t>(id - 1)], id);
        break;
    case AlLearning:
        status(texts_.Translate("AL_InProgress") + "\n" + texts_.Translate("AL_AllowIdle"),
               AutoLearnColour::Yellow);
        break;
    case AlConfirming:
        port_.StartItem(kLearnedTag, kLearnedId);
        break;
    case AlBlank:
        status("");
        break;
    case AlAlreadyLearned:
        status(texts_.Translate("AutoLearnAlreadyDone"), AutoLearnColour::Red);
        break;
    default:
        break;
    }
}

// The codes item is read once; only codes other than the learn codes send the procedure to
// AlCodesPresent, which has no case in transition(), so data alone never moves it on.
void TpsAutoLearn::GotCodes(const std::string& matchedCodes) {
    port_.StopItem(kCurrentCodesTag);
    if (!WithoutLearnCodes(matchedCodes).empty()) {
        debugLine("TCs present.");
        enter(AlCodesPresent);
    } else {
        debugLine("No TCs.");
        enter(AlMonitoringConditions);
    }
}

// Most flags count as met when the item reads 0; ClosedLoop and the learned item are the other way
// round, met when non-zero. A tag not listed changes no flag.
void TpsAutoLearn::updateFlag(const std::string& tag, double value) {
    const bool zero = value == 0;
    if (tag == "AfterStrtFlg")
        flags_.afterStart = zero;
    else if (tag == "STEFlag")
        flags_.lambdaReady = zero;
    else if (tag == "ClosedLoop")
        flags_.closedLoop = !zero;
    else if (tag == "LamWarmUp")
        flags_.warmUp = zero;
    else if (tag == "AutoLearnOutOfRange")
        flags_.tpsRpmOk = zero;
    else if (tag == "DK1RPMRangeDelay")
        flags_.rangeDelayDone = zero;
    else if (tag == "O2WakeDelay")
        flags_.o2DelayDone = zero;
    else if (tag == kLearnedTag)
        flags_.learned = !zero;
}

void TpsAutoLearn::showLamps() {
    lamps_ = {flags_.warmUp,     flags_.afterStart, flags_.lambdaReady,
              flags_.closedLoop, flags_.tpsRpmOk,   flags_.DelaysDone()};
    port_.ShowLamps(lamps_);
}

// The hint names the first group still unmet: warm-up, closed loop and lambda first, then the
// TPS-RPM range and both delays.
void TpsAutoLearn::showConditionHint() {
    std::string text = texts_.Translate("AL_MonitorConditions");
    if (!(flags_.warmUp && flags_.closedLoop && flags_.lambdaReady))
        text += "\n\n" + texts_.Translate("AL_WarmUp");
    else if (!(flags_.tpsRpmOk && flags_.DelaysDone()))
        text += "\n\n" + texts_.Translate("AL_AllowIdle");
    status(text);
}

// The position plus 35000, in hex, is the tag: 28613 gives 63613, "F87D", and 28619 gives "F883",
// so eight chars hold it with its terminator; the previous debug item is stopped before the new
// one starts.
void TpsAutoLearn::SelectDebugItem(int position) {
    if (!debug_ || position < kFirstDebugPosition || position > kLastDebugPosition)
        return;
    constexpr int kTagBase = 35000;
    char tag[8];
    std::snprintf(tag, sizeof tag, "%X", position + kTagBase);
    if (!debugTag_.empty())
        port_.StopItem(debugTag_);
    debugTag_ = tag;
    port_.ShowDebugItem(debugTag_);
    port_.StartItem(debugTag_, kDebugId);
}

// Filters in order: RPM and the debug item go to their own displays only; the learned id counts
// only in the states that read it, and AlConfirming takes nothing else.
void TpsAutoLearn::GotData(int16_t id, const std::string& tag, double value) {
    if (id == kRpmId) {
        port_.ShowRpm(value);
        return;
    }
    if (!debugTag_.empty() && tag == debugTag_) {
        port_.ShowDebugValue(value);
        return;
    }
    const bool learnedStates =
        state_ == AlChecking || state_ == AlConfirming || state_ == AlAlreadyLearned;
    if (id == kLearnedId && !learnedStates)
        return;
    if (state_ == AlConfirming && id != kLearnedId)
        return;
    if (id >= 1 && id <= 7) {
        // Id 3, for example, sets bit 2 (value 4).
        seenMask_ |= 1 << (id - 1);
        debugLine(tag + ": " + std::to_string(value) + ", " + std::to_string(seenMask_));
    }
    updateFlag(tag, value);
    showLamps();
    if (state_ == AlMonitoringConditions || state_ == AlMonitoringDelays)
        showConditionHint();
    transition(id);
}

// The id is not used; the decision rests on state_, the flags and seenMask_ alone.
void TpsAutoLearn::transition(int16_t) {
    const bool six = flags_.FiveConditions() && flags_.DelaysDone();
    switch (state_) {
    case AlChecking:
        if (flags_.learned) {
            enter(AlAlreadyLearned);
        } else {
            port_.StopItem(kLearnedTag);
            enter(AlReadingCodes);
        }
        break;
    case AlMonitoringConditions:
        // The mask is not cleared on entering AlMonitoringDelays, so bits 1 to 5 carry over and
        // only ids 6 and 7 must still report to reach 127.
        if (seenMask_ == kFirstFiveSeen && flags_.FiveConditions())
            enter(AlMonitoringDelays);
        break;
    case AlMonitoringDelays:
        // Clearing the mask on entering AlLearning makes all seven items report again while the
        // six conditions hold before the learned item is read.
        if (seenMask_ == kAllSevenSeen && six) {
            seenMask_ = 0;
            enter(AlLearning);
        }
        break;
    case AlLearning:
        // Any condition lost while learning drops back to the delays step with a cleared mask, so
        // all seven must report again.
        if (!six) {
            seenMask_ = 0;
            enter(AlMonitoringDelays);
        } else if (seenMask_ == kAllSevenSeen) {
            enter(AlConfirming);
        }
        break;
    // The learned item is stopped whatever it read; on success the state stays AlConfirming with
    // the completion text, otherwise learning resumes.
    case AlConfirming:
        port_.StopItem(kLearnedTag);
        if (flags_.learned) {
            seenMask_ = 0;
            status(texts_.Translate("AL_Complete"), AutoLearnColour::Green);
            debugLine("Autolearn done.");
        } else {
            seenMask_ = 0;
            enter(AlLearning);
        }
        break;
    case AlBlank:
        status("");
        break;
    // A learned value of 0 read later takes the normal path from the codes check.
    case AlAlreadyLearned:
        if (!flags_.learned) {
            port_.StopItem(kLearnedTag);
            enter(AlReadingCodes);
        }
        break;
    default:
        break;
    }
}

// After a successful learn, link changes are ignored. A drop remembers only the first state it
// interrupts, moves to AlChecking and replaces its status with a link hint.
void TpsAutoLearn::CommStatus(int32_t status) {
    if (flags_.learned)
        return;
    switch (status) {
    case eculink::ecuCommOK:
        // Only a link that came back resumes; a repeated "connected" leaves the learn alone.
        if (savedState_ == 0)
            return;
        // Clearing savedState_ lets the next drop record afresh; entering the saved step again
        // restarts its items and, in AlMonitoringConditions, resends the learn command.
        state_ = std::exchange(savedState_, 0);
        enter(state_);
        break;
    case eculink::ecuInitializing:
    case eculink::ecuNoCableOrPower:
        if (savedState_ == 0)
            savedState_ = state_;
        enter(AlChecking);
        this->status(texts_.Translate(
            status == eculink::ecuInitializing ? "AL_AllowIdle" : "AL_ConnectCableOrGivePower"));
        break;
    default:
        break;
    }
}

} // namespace tolvar
