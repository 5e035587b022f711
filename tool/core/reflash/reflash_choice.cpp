// SPDX-License-Identifier: GPL-3.0-or-later
// The reflash wizard's first steps: the list of updates from the first place with a good
// set, the update archive, and the check of the chosen update's file.
#include "reflash/reflash_workflow.h"

#include "ecu_enums.h"
#include "texts/text_table.h"

#include <algorithm>
#include <cstdio>

namespace tolvar {

using namespace eculink;

namespace {

std::string hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", value);
    return text;
}

// The part number the comm server reports after FlashIdent for a Kokusan whose program is
// erased (its boot code refuses the identification).
constexpr const char* kErasedKokusanPartNo = "EC8201";

// What an erased controller's boot code gives as its part number, where it answers the
// identification at all: it names no part, so only the update left unfinished fits it.
std::string unprogrammedAnswer(int32_t device) {
    return device == ecuKokusan ? kErasedKokusanPartNo : "";
}

} // namespace

void ReflashWorkflow::choose() {
    view_.ContinueEnabled = false;
    view_.ProgressVisible = false;
    view_.Picture = "FloppyOpen";
    view_.PictureVisible = true;
    view_.UpdateVisible = true;
    instruct(prefixed("SelRefFile"), InstructionTone::Info);
    if (!loadDatabase())
        return;
    view_.ChoiceVisible = true;
    view_.ContinueEnabled = true;
}

ReflashReader ReflashWorkflow::reader(int place) {
    return [this, place](const std::string& name) { return host_.ReadReflashFile(place, name); };
}

bool ReflashWorkflow::loadDatabase() {
    // The first place with a good list: a set there that cannot be used never hides a good
    // one further on.
    SetProblem worst = SetProblem::ListMissing;
    for (int place = 0; place < host_.ReflashPlaces(); ++place) {
        ReflashDatabase list;
        const SetCheck check = LoadReflashList(reader(place), info_, list);
        if (check.Good()) {
            database_ = std::move(list);
            place_ = place;
            worst = SetProblem::None;
            break;
        }
        if (check.Problem == SetProblem::ListNeedsNewerTool ||
            (check.Problem == SetProblem::ListDamaged && worst != SetProblem::ListNeedsNewerTool))
            worst = check.Problem;
    }
    if (worst == SetProblem::ListNeedsNewerTool) {
        show(ReflashStep::Inert);
        instruct(texts_.Translate("UnsupportedReflashDB"), InstructionTone::Warning);
        view_.UpdateVisible = true;
        return false;
    }
    if (worst != SetProblem::None) {
        // Missing, damaged or empty: an update archive may bring the set.
        host_.ShowMessage(texts_.Translate(SetProblemKey(worst)));
        offerArchive();
        return false;
    }
    std::vector<ReflashListEntry> entries = ListedUpdates(database_);
    const bool same = entries.size() == view_.Entries.size() &&
                      std::equal(entries.begin(), entries.end(), view_.Entries.begin(),
                                 [](const auto& a, const auto& b) { return a.Title == b.Title; });
    view_.Entries = std::move(entries);
    view_.Version = std::string("v")
                        .append(std::to_string(database_.Major))
                        .append(".")
                        .append(std::to_string(database_.Minor));
    if (!same)
        Select(-1);
    chooseUnfinished();
    return true;
}

bool ReflashWorkflow::isUnfinished(const ReflashFileRecord& update) const {
    return !unfinished_.FileName.empty() && unfinished_.Device == info_.ReflashDevice &&
           unfinished_.List == FoldCase(info_.ReflashDatabase) &&
           FoldCase(unfinished_.FileName) == FoldCase(update.FileName) &&
           unfinished_.CheckValue == update.CheckValue;
}

void ReflashWorkflow::chooseUnfinished() {
    // The update a controller was left half written with is the one to write again.
    for (std::size_t n = 0; n < view_.Entries.size(); ++n)
        if (isUnfinished(database_.Records[view_.Entries[n].Record]))
            Select(static_cast<int>(n));
}

bool ReflashWorkflow::resumesUnfinished(const std::string& partNo) const {
    const std::string erased = unprogrammedAnswer(info_.ReflashDevice);
    return !erased.empty() && partNo == erased && record_ && isUnfinished(*record_);
}

void ReflashWorkflow::offerArchive() {
    view_.Picture = "OpenUpdate";
    changed();
    if (host_.OfferUpdateArchive())
        show(ReflashStep::Choose);
    else
        Cancel();
}

void ReflashWorkflow::UpdateArchive() {
    if (!view_.UpdateVisible || closed_)
        return;
    host_.ShowMessage(texts_.Translate("LocateReflashArchive"));
    const std::string picture = view_.Picture;
    view_.Picture = "OpenUpdate";
    changed();
    // A newer set may mend a list this tool could not read: the screen comes back to life.
    if (host_.OfferUpdateArchive() || !inert_) {
        resume();
        show(ReflashStep::Choose);
        return;
    }
    view_.Picture = picture;
    changed();
}

void ReflashWorkflow::checkIntegrity() {
    view_.ContinueEnabled = false;
    if (selected_ < 0 || selected_ >= static_cast<int>(view_.Entries.size())) {
        show(ReflashStep::Choose);
        return;
    }
    view_.ChoiceVisible = false;
    view_.UpdateVisible = false;
    view_.Picture = "Integrity";
    record_ = database_.Records[view_.Entries[static_cast<std::size_t>(selected_)].Record];
    instruct(texts_.Translate("VerifyingFileIntegrity"), InstructionTone::Info);
    view_.ProgressVisible = true;
    view_.ProgressMaximum = 100;
    view_.ProgressValue = 10;
    changed();
    std::string image;
    const SetCheck check = LoadUpdateImage(reader(place_), info_, *record_, image);
    if (check.Problem == SetProblem::UnknownCheck) {
        // The vehicle's own configuration is at fault: no archive mends it.
        host_.ShowMessage(texts_.Translate("RefUnknownCheck"));
        show(ReflashStep::Inert);
        return;
    }
    if (!check.Good()) {
        std::string text = texts_.Translate(SetProblemKey(check.Problem));
        if (check.Problem == SetProblem::ImageMismatch) {
            text += "\n";
            if (debug_)
                text += "Expected: " + hex(record_->CheckValue) + "; Got: " + hex(check.Computed);
        }
        host_.ShowMessage(text);
        offerArchive();
        return;
    }
    view_.ProgressValue = 100;
    image_ = std::move(image);
    // The controller verifies against the chosen update's own value, checked or not.
    expected_ = record_->CheckValue;
    show(info_.ProgramEnableTag.empty() ? ReflashStep::Identifying : ReflashStep::ProgramEnable);
}

} // namespace tolvar
