// SPDX-License-Identifier: GPL-3.0-or-later
#include "reflash/reflash_workflow.h"

#include "binding/screen_services.h"
#include "ecu_enums.h"
#include "settings/debug_bits.h"
#include "texts/text_table.h"

#include <algorithm>
#include <cstdio>

namespace tolvar {

using namespace eculink;

namespace {

// ProgramEnable lights label 2 and Identifying label 3. Other steps light the label of their own
// enum value, and steps whose value is above 6 light none (0).
int labelOf(ReflashStep step) {
    switch (step) {
    case ReflashStep::Identifying:
        return 3;
    case ReflashStep::ProgramEnable:
        return 2;
    default:
        return static_cast<int>(step) <= 6 ? static_cast<int>(step) : 0;
    }
}

} // namespace

// debug_ and showsWaits_ are fixed from the debug bits at construction.
ReflashWorkflow::ReflashWorkflow(ReflashInfo info, FlashService& flash, const TextTable& texts,
                                 ReflashHost& host, UnfinishedReflash& unfinished, Clock clock,
                                 uint32_t debugBits)
    : info_(std::move(info)), flash_(flash), texts_(texts), host_(host), unfinished_(unfinished),
      clock_(std::move(clock)), debug_(DebugAny(debugBits)),
      showsWaits_(DebugExtraDisplays(debugBits)) {
    view_.ContinueCaption = texts_.Translate("Continue");
}

// True during the three waits in which the controller is being prepared, written or verified.
bool ReflashWorkflow::Programming() const {
    return wait_ == Wait::Prepare || wait_ == Wait::Block || wait_ == Wait::Verify;
}

std::string ReflashWorkflow::prefixed(const std::string& key) const {
    // A prefixed key without a text falls back to the plain key.
    const std::string text = texts_.Translate(info_.TranslatePrefix + key);
    // A text that is empty or begins with '*' or '[' counts as missing. With prefix "W" and key
    // "Prepare", "WPrepare" is tried first.
    const bool missing = text.empty() || text.front() == '*' || text.front() == '[';
    return info_.TranslatePrefix.empty() || missing ? texts_.Translate(key) : text;
}

void ReflashWorkflow::changed() {
    host_.ViewChanged();
}

void ReflashWorkflow::instruct(const std::string& text, InstructionTone tone) {
    view_.Instruction = text;
    view_.Tone = tone;
}

void ReflashWorkflow::Start() {
    show(ReflashStep::Choose);
}

void ReflashWorkflow::show(ReflashStep step) {
    // Once closed_ is set, every later step change does nothing.
    if (closed_)
        return;
    // Entering Inert records the step that failed, unless the workflow is already Inert, so a
    // restart can go back to it.
    if (step == ReflashStep::Inert && view_.Step != ReflashStep::Inert)
        failedStep_ = view_.Step;
    view_.Step = step;
    view_.LitLabel = labelOf(step);
    const int label = view_.LitLabel;
    // Bit label-1 of IconStep shows the icons. IconStep 5 (bits 0 and 2) shows them at labels 1
    // and 3; label 0 shows none.
    view_.IconsVisible = label >= 1 && (info_.IconStep & (1 << (label - 1))) != 0;
    // The view is announced before the step's work and again after it, since that work may change
    // the view.
    changed();
    switch (step) {
    case ReflashStep::Choose:
        choose();
        break;
    case ReflashStep::Integrity:
        checkIntegrity();
        break;
    case ReflashStep::ProgramEnable:
        view_.ProgressVisible = false;
        instruct(texts_.Translate(info_.ProgramEnableTag), InstructionTone::Warning);
        view_.ContinueEnabled = true;
        break;
    case ReflashStep::Identify:
    case ReflashStep::Identifying:
        identify(false);
        break;
    case ReflashStep::Prepare:
        prepare();
        break;
    case ReflashStep::Write:
        startWriting();
        break;
    case ReflashStep::StartVerify:
        view_.ContinueEnabled = false;
        view_.Picture = "Success";
        view_.ProgressVisible = false;
        instruct(texts_.Translate("RefVerify"), InstructionTone::Info);
        // Report follows at once. Returning skips the second changed, which the nested show has
        // already made.
        show(ReflashStep::Report);
        return;
    case ReflashStep::Report:
        verify();
        break;
    case ReflashStep::Leave:
        host_.Leave();
        return;
    case ReflashStep::Inert:
        renderUseless();
        break;
    }
    changed();
}

void ReflashWorkflow::identify(bool retry) {
    view_.ContinueEnabled = false;
    view_.Picture = "Safe";
    view_.PictureVisible = true;
    view_.ProgressVisible = false;
    // A retry keeps the failure instruction on screen and skips the abort; only the identification
    // request is repeated.
    if (!retry) {
        instruct(texts_.Translate("RefIdentifying"), InstructionTone::Info);
        abortFlash();
    }
    // Forgetting the old status first keeps a stale note from ending the new wait.
    flash_.ForgetFlashStatus();
    flash_.FlashIdent();
    // flashing_ lets abortFlash send FlashAbort from now on.
    flashing_ = true;
    await(Wait::Identify, kIdentifyLimitMs);
}

void ReflashWorkflow::identified() {
    const std::string partNo = host_.ControllerPartNumber();
    // kUncheckedVehicle skips the part check. Otherwise the controller's part number must be
    // listed, or resumesUnfinished must accept it.
    if (info_.VehicleID != kUncheckedVehicle && !host_.PartNumberListed(partNo) &&
        !resumesUnfinished(partNo)) {
        host_.ShowMessage(texts_.Translate("InvalidECU"));
        show(ReflashStep::Inert);
        return;
    }
    instruct(texts_.Translate("RefIdentified"), InstructionTone::Info);
    view_.ContinueEnabled = true;
    changed();
}

void ReflashWorkflow::identificationFailed() {
    // The technician turns the key or fits the plug; the identification then goes on.
    instruct(texts_.Translate(info_.FailedIdentTag), InstructionTone::Warning);
    // Once this pause has run, Tick calls identify(true), unless the workflow went inert in the
    // meantime.
    await(Wait::IdentifyPause, kIdentifyRetryMs);
    changed();
}

void ReflashWorkflow::prepare() {
    view_.ContinueEnabled = false;
    view_.Picture = "Checklist";
    instruct(prefixed("Prepare"), InstructionTone::Info);
    // The preparation takes several seconds with no figure of its own: a busy bar shows it.
    view_.ProgressVisible = true;
    view_.ProgressMaximum = 0;
    view_.ProgressValue = 0;
    changed();
    flash_.ForgetFlashStatus();
    blockSize_ = flash_.FlashInit();
    // The server only records the request: the controller is erased later, so a short image
    // is refused here, before anything of it is touched.
    const auto needed = static_cast<uint64_t>(info_.EndBlock) * static_cast<uint64_t>(blockSize_);
    // needed covers blocks 1 to EndBlock, since block n lies at bytes (n-1)×size to n×size. For
    // example, EndBlock 64 with 256-byte blocks needs 16384 bytes. The product is 64-bit, so it
    // cannot overflow.
    if (blockSize_ <= 0 || info_.EndBlock < info_.StartBlock || image_.size() < needed) {
        abortFlash();
        host_.ShowMessage(texts_.Translate("RefShortImage"));
        show(ReflashStep::Inert);
        return;
    }
    // From here the controller may be erased: until verified it wants this very update.
    unfinished_ = {info_.ReflashDevice, FoldCase(info_.ReflashDatabase), record_->FileName,
                   record_->CheckValue};
    await(Wait::Prepare, kPrepareLimitMs);
}

void ReflashWorkflow::startWriting() {
    instruct(texts_.Translate("Reflashing"), InstructionTone::Alarm);
    view_.Picture = "Flash";
    view_.ProgressVisible = true;
    // The bar counts blocks: StartBlock 3 to EndBlock 10 gives 8.
    view_.ProgressMaximum = info_.EndBlock - info_.StartBlock + 1;
    view_.ProgressValue = 0;
    view_.ClockVisible = true;
    writeStart_ = clock_();
    // -1 makes updateClock show "0:00" at once.
    lastClockSecond_ = -1;
    longestBlockWait_ = 0;
    updateClock();
    block_ = info_.StartBlock;
    allWritten_ = false;
    writeBlock();
}

void ReflashWorkflow::writeBlock() {
    const auto size = static_cast<std::size_t>(blockSize_);
    // Block n starts at (n-1)×size. prepare has checked that the image holds every block up to
    // EndBlock.
    const std::string block = image_.substr(static_cast<std::size_t>(block_ - 1) * size, size);
    flash_.ForgetFlashStatus();
    flash_.FlashWrite(std::vector<uint8_t>(block.begin(), block.end()));
    // The value counts the block just sent, so the bar reaches its maximum with the last block.
    view_.ProgressValue = block_ - info_.StartBlock + 1;
    await(Wait::Block, kBlockLimitMs);
}

void ReflashWorkflow::blockDone() {
    // Any status but ready ends writing with allWritten_ still false, so verification then reports
    // failure.
    if (flash_.FlashStatus() != flashReady) {
        // The Weber-M7 never takes the first segment: it compares the image's first blocks
        // with its own and refuses them, before anything is erased, when they differ.
        if (info_.ReflashDevice == ecuWeberM7 && block_ <= kUnsentWeberM7Blocks)
            host_.ShowMessage(texts_.Translate("RefFirstSegmentChanged"));
        writingEnded();
        return;
    }
    if (debug_) {
        char title[32];
        std::snprintf(title, sizeof title, "Done writing block #%03d", block_);
        view_.DebugTitle = title;
    }
    // The step picture blinks while blocks go out.
    view_.PictureVisible = block_ % 2 != 0;
    // The last block sets allWritten_ and moves on to verification instead of another write.
    if (block_ >= info_.EndBlock) {
        allWritten_ = true;
        writingEnded();
        return;
    }
    ++block_;
    writeBlock();
    // The view is announced after the next block has gone out.
    changed();
}

void ReflashWorkflow::writingEnded() {
    view_.ClockVisible = false;
    if (debug_)
        view_.DebugTitle = std::string(allWritten_ ? "Done w/ Reflash.  " : "") +
                           "MaxBusyWait: " + std::to_string(longestBlockWait_);
    view_.PictureVisible = true;
    // Also after a failed block: the verification step reports it.
    show(ReflashStep::StartVerify);
}

void ReflashWorkflow::verify() {
    view_.ContinueEnabled = false;
    view_.CancelEnabled = false;
    // A write that stopped early is reported as failed without asking the controller to verify.
    if (!allWritten_) {
        report(false);
        return;
    }
    if (info_.VehicleID == kCyclePowerVehicle)
        instruct(texts_.Translate("WRefCyclePower"), InstructionTone::Warning);
    // Only a verification longer than kVerifyProgressFromMs gets a bar, which Tick fills from the
    // elapsed time.
    if (info_.VerifyTimeout > kVerifyProgressFromMs) {
        view_.ProgressVisible = true;
        view_.ProgressMaximum = 100;
        view_.ProgressValue = 0;
    }
    flash_.ForgetFlashStatus();
    flash_.FlashVerify(static_cast<int32_t>(expected_));
    // A VerifyTimeout of 0 means none is set, and kVerifyLimitMs applies instead.
    await(Wait::Verify, info_.VerifyTimeout > 0 ? info_.VerifyTimeout : kVerifyLimitMs);
}

void ReflashWorkflow::report(bool verifyOk) {
    view_.ProgressVisible = false;
    view_.PictureVisible = false;
    view_.ContinueCaption = texts_.Translate("Finish");
    if (verifyOk) {
        // Success clears the record of an unfinished reflash. On failure the record stays, so this
        // controller can still be identified later for the same update.
        unfinished_ = {};
        instruct(prefixed("RefSuccess"), InstructionTone::Info);
        view_.ContinueEnabled = true;
        view_.CancelEnabled = false;
    } else {
        offerRestart();
        instruct(texts_.Translate("RefFailure"), InstructionTone::Warning);
    }
    // Takes the server out of flash mode.
    abortFlash();
    changed();
}

// Any other status, ready and busy included, reads as a cancel.
std::string ReflashWorkflow::failureKey(int status) const {
    switch (status) {
    case flashFailedPrep:
        return "RefPrepFail";
    case flashFailedUnlock:
        return "RefUnlockFail";
    case flashFailedErase:
        return "RefEraseFail";
    case flashFailedWrite:
        return "RefWriteFail";
    case flashFailedVerify:
        return "RefVerifyFail";
    case flashFailedLowBatt:
        return "RefLowBattery";
    case flashFailedNoPE:
        return "RefNoProgramEnable";
    default:
        return "RefCancelled";
    }
}

void ReflashWorkflow::renderUseless() {
    // inert_ makes the next Cancel leave, and it keeps a pending identification retry from
    // running.
    inert_ = true;
    wait_ = Wait::None;
    view_.StepsVisible = false;
    view_.ClockVisible = false;
    view_.ChoiceVisible = false;
    view_.IconsVisible = false;
    view_.ProgressVisible = false;
    view_.PictureVisible = false;
    offerRestart();
    // Stopped while choosing, the technician may still bring an update.
    view_.UpdateVisible = failedStep_ == ReflashStep::Choose;
    // The key comes from the server's last status.
    const std::string key = failureKey(flash_.FlashStatus());
    const bool prefixedVehicle =
        info_.VehicleID == kUncheckedVehicle || info_.VehicleID == kCyclePowerVehicle;
    instruct(prefixedVehicle ? prefixed(key) : texts_.Translate(key), InstructionTone::Warning);
}

void ReflashWorkflow::offerRestart() {
    // show has already stored the step on entering Inert, so Inert itself is never stored.
    if (view_.Step != ReflashStep::Inert)
        failedStep_ = view_.Step;
    // The next Continue then restarts instead of advancing.
    restartOffered_ = true;
    view_.ContinueCaption = texts_.Translate("RefRestartCaption");
    view_.ContinueEnabled = true;
    view_.CancelEnabled = true;
    view_.ClockVisible = false;
}

void ReflashWorkflow::Continue() {
    if (!view_.ContinueEnabled || closed_)
        return;
    // A restart goes back to choosing when the failed step's enum value is below 2, and otherwise
    // to the integrity check.
    if (restartOffered_) {
        resume();
        show(static_cast<int>(failedStep_) < 2 ? ReflashStep::Choose : ReflashStep::Integrity);
        return;
    }
    // Without a restart, only these four steps advance on Continue. The others move on through the
    // server's answers in Tick.
    switch (view_.Step) {
    case ReflashStep::Identifying:
        show(ReflashStep::Prepare);
        break;
    case ReflashStep::ProgramEnable:
        show(ReflashStep::Identifying);
        break;
    case ReflashStep::Choose:
        show(ReflashStep::Integrity);
        break;
    case ReflashStep::Report:
        show(ReflashStep::Leave);
        break;
    default:
        break;
    }
}

void ReflashWorkflow::resume() {
    restartOffered_ = false;
    inert_ = false;
    view_.StepsVisible = true;
    view_.PictureVisible = true;
    view_.ContinueCaption = texts_.Translate("Continue");
    // The instruction text is kept, but its tone is set back to Info.
    instruct(view_.Instruction, InstructionTone::Info);
}

void ReflashWorkflow::Cancel() {
    if (!view_.CancelEnabled || closed_)
        return;
    abortFlash();
    // The first Cancel stops on the inert failure screen; a Cancel from there leaves.
    show(inert_ ? ReflashStep::Leave : ReflashStep::Inert);
}

void ReflashWorkflow::Close() {
    // Reaching Leave passes through report, which has already ended flash mode. Any other close
    // aborts here.
    if (view_.Step != ReflashStep::Leave)
        abortFlash();
    wait_ = Wait::None;
    // closed_ stops Tick, show, Continue and Cancel from doing anything more.
    closed_ = true;
}

void ReflashWorkflow::abortFlash() {
    // The wait ends even when no flash session is open, so Tick stops acting on it.
    wait_ = Wait::None;
    if (!flashing_)
        return;
    // flashing_ is cleared before the call, so FlashAbort is sent only once per identification.
    flashing_ = false;
    flash_.FlashAbort();
}

void ReflashWorkflow::await(Wait wait, int limitMs) {
    wait_ = wait;
    // Tick measures the elapsed time from this start against the limit.
    waitStart_ = clock_();
    waitLimit_ = limitMs;
}

void ReflashWorkflow::waited(Wait wait, int64_t elapsed) {
    if (wait == Wait::Block)
        longestBlockWait_ = std::max(longestBlockWait_, elapsed);
    if (showsWaits_)
        view_.DebugTitle =
            "Done waiting for CheckBusyWaitOK; waited " + std::to_string(elapsed) + "mS";
}

void ReflashWorkflow::updateClock() {
    const auto seconds = static_cast<int>((clock_() - writeStart_) / 1000);
    // The clock is redrawn only when the whole second changes: 75000 ms shows "1:15".
    if (seconds == lastClockSecond_)
        return;
    lastClockSecond_ = seconds;
    char text[16];
    std::snprintf(text, sizeof text, "%d:%02d", seconds / 60, seconds % 60);
    view_.Clock = text;
    changed();
}

void ReflashWorkflow::timedOut(int64_t elapsed) {
    // The wait is saved here because abortFlash clears wait_.
    const Wait wait = wait_;
    wait_ = Wait::None;
    host_.ShowMessage(texts_.Translate("RefTimeOut") + ": " + std::to_string(elapsed) + "mS");
    abortFlash();
    // A time-out in preparation goes inert. In a block it ends writing with allWritten_ false,
    // which reports failure. In any other wait it reports failure directly.
    if (wait == Wait::Prepare)
        show(ReflashStep::Inert);
    else if (wait == Wait::Block)
        writingEnded();
    else
        report(false);
}

void ReflashWorkflow::Tick() {
    // ticking_ keeps a Tick called from within a step change from handling the same wait twice.
    if (ticking_ || wait_ == Wait::None || closed_)
        return;
    ticking_ = true;
    const int64_t elapsed = clock_() - waitStart_;
    // Only a note that came after the call counts, and the busy note ends no wait.
    const bool answered = flash_.FlashStatusReceived() && flash_.FlashStatus() != flashBusy;
    switch (wait_) {
    case Wait::None:
        break;
    case Wait::IdentifyPause:
        if (elapsed >= waitLimit_) {
            wait_ = Wait::None;
            // Setting inert_ during the pause cancels the retry.
            if (!inert_)
                identify(true);
            changed();
        }
        break;
    case Wait::Identify:
        if (answered) {
            wait_ = Wait::None;
            if (flash_.FlashStatus() == flashReady)
                identified();
            else
                identificationFailed();
        } else if (elapsed > waitLimit_) {
            identificationFailed();
        }
        break;
    case Wait::Prepare:
    case Wait::Block:
    case Wait::Verify:
        if (view_.ClockVisible)
            updateClock();
        if (answered) {
            // wait_ is cleared before the handlers run, since they may start the next wait.
            const Wait done = wait_;
            wait_ = Wait::None;
            waited(done, elapsed);
            if (done == Wait::Prepare) {
                if (flash_.FlashStatus() == flashReady)
                    show(ReflashStep::Write);
                else
                    show(ReflashStep::Inert);
            } else if (done == Wait::Block) {
                blockDone();
            } else {
                report(flash_.FlashStatus() == flashReady);
            }
        } else if (elapsed > waitLimit_) {
            timedOut(elapsed);
        } else if (showsWaits_) {
            view_.DebugTitle =
                "Waiting for CheckBusyWaitOK; " + std::to_string(flash_.FlashStatus());
            changed();
        } else if (wait_ == Wait::Verify && view_.ProgressVisible) {
            // The bar shows the percentage of the limit: 5000 ms of 20000 shows 25, capped at 100.
            view_.ProgressValue =
                static_cast<int>(std::min<int64_t>(100, elapsed * 100 / waitLimit_));
            changed();
        }
        break;
    }
    ticking_ = false;
}

} // namespace tolvar
