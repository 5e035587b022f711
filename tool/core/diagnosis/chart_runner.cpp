// SPDX-License-Identifier: GPL-3.0-or-later
#include "diagnosis/chart_runner.h"

namespace tolvar {

namespace {

// A Code step may name this instead of one code. StartChart passes over it when it picks ownCode_,
// and codeName shows it translated.
constexpr char kAnyCode[] = "Any Code";
// A Code step without a mask looks in the current (bit 0) and the historic (bit 1) list.
constexpr int32_t kCurrentAndHistoric = 0b11;

// Only the first "%1" is replaced, and text without one is unchanged: "Clear %1?" with "P0100"
// gives "Clear P0100?".
std::string replaced(std::string text, const std::string& value) {
    if (const auto at = text.find("%1"); at != std::string::npos)
        text.replace(at, 2, value);
    return text;
}

} // namespace

ChartRunner::ChartRunner(DiagnosisHost& host) : host_(host) {}

bool ChartRunner::StartChart(const std::string& chartId, const DiagDatabase& diagnostics) {
    // Stopping first releases the signal or code watch that the previous chart's step still holds.
    StopChart();
    chart_ = LoadChart(diagnostics, chartId);
    chartMissing_ = !chart_;
    ownCode_ = kAnyCode;
    // Clear steps watch the first code that a Code step names other than Any Code; a chart with no
    // such step keeps Any Code.
    if (chart_)
        for (const ChartStep& step : chart_->Steps)
            if (step.Kind == StepKind::Code && step.Code != kAnyCode) {
                ownCode_ = step.Code;
                break;
            }
    // The title is looked up separately only when LoadChart gives nothing, so StepText can tell an
    // unknown chart from one without usable steps.
    unusableTitle_ = chart_ ? std::string() : ChartTitle(diagnostics, chartId);
    if (chart_)
        enter(0);
    changed();
    return chart_.has_value();
}

void ChartRunner::StopChart() {
    // leave needs the current step, so it runs before chart_ and current_ are reset.
    if (Running())
        leave();
    chart_.reset();
    current_ = -1;
    walked_.clear();
}

const ChartStep* ChartRunner::Step() const {
    // Null whenever Running() is false; the other methods test for a current step this way.
    return Running() ? &chart_->Steps[static_cast<std::size_t>(current_)] : nullptr;
}

std::string ChartRunner::text(const std::string& key) const {
    return host_.TranslateText(key);
}

bool ChartRunner::connected() const {
    return host_.QueryConnected();
}

bool ChartRunner::needsLink() const {
    const ChartStep* step = Step();
    return step && (step->Kind == StepKind::Measure || step->Kind == StepKind::Code ||
                    step->Kind == StepKind::Clear);
}

// The per-step state is reset before the step starts anything. A Measure step remembers whether
// the host accepted its signal; a Code step watches its own mask or both lists; a Clear step
// watches ownCode_ so that StepText can say there is nothing to clear.
void ChartRunner::enter(int step) {
    current_ = step;
    const ChartStep& now = *Step();
    metric_.reset();
    display_.clear();
    units_.clear();
    code_ = CodeAnswer::Waiting;
    clearing_ = false;
    confirming_ = false;
    signalRunning_ = false;
    if (now.Kind == StepKind::Measure)
        signalRunning_ = host_.RequestSignal(now.Signal);
    else if (now.Kind == StepKind::Code)
        host_.WatchCode(now.Code, now.StatusMask != 0 ? now.StatusMask : kCurrentAndHistoric);
    else if (now.Kind == StepKind::Clear)
        host_.WatchCode(ownCode_, kCurrentAndHistoric);
}

// Releases whatever enter started. Raising clearRound_ makes a ClearCodes reply that comes after
// this step is left be ignored.
void ChartRunner::leave() {
    const ChartStep& now = *Step();
    if (now.Kind == StepKind::Measure && signalRunning_)
        host_.ReleaseSignal(now.Signal);
    else if (now.Kind == StepKind::Code || now.Kind == StepKind::Clear)
        host_.StopCodeWatch();
    signalRunning_ = false;
    clearing_ = false;
    confirming_ = false;
    ++clearRound_;
}

void ChartRunner::go(const std::string& stepId, const std::string& answer) {
    // An unknown step id is ignored, and the runner stays where it is.
    const int next = chart_->Find(stepId);
    if (next < 0)
        return;
    // The value or code state the answer was given on goes into the report with it.
    const StepKind kind = Step()->Kind;
    // Taken before leave resets signalRunning_ and before enter clears the values; current_ still
    // names the step being left when it is recorded.
    const std::string live =
        kind == StepKind::Measure || kind == StepKind::Code ? LiveText() : std::string();
    leave();
    walked_.push_back({current_, answer, live});
    enter(next);
    changed();
}

void ChartRunner::changed() {
    if (Changed)
        Changed();
}

void ChartRunner::SignalValue(const std::string& name, std::optional<double> metric,
                              const std::string& display, const std::string& units) {
    const ChartStep* step = Step();
    // Values for another signal, or ones arriving after the signal was released or refused, are
    // dropped.
    if (!step || step->Kind != StepKind::Measure || !signalRunning_ || name != step->Signal)
        return;
    metric_ = metric;
    display_ = display;
    units_ = units;
    changed();
}

void ChartRunner::CodeState(const std::string& code, bool present) {
    const ChartStep* step = Step();
    if (!step ||
        !(step->Kind == StepKind::Code ? code == step->Code
                                       : step->Kind == StepKind::Clear && code == ownCode_))
        return;
    code_ = present ? CodeAnswer::Present : CodeAnswer::NotPresent;
    changed();
}

void ChartRunner::LinkChanged() {
    // When the link drops, the last value is discarded so that no stale value is shown or judged;
    // the code state is kept.
    if (!connected()) {
        metric_.reset();
        display_.clear();
    }
    changed();
}

bool ChartRunner::AsksYesNo() const {
    const ChartStep* step = Step();
    return step &&
           (step->Kind == StepKind::Question || step->Kind == StepKind::Measure || confirming_);
}

bool ChartRunner::CanAnswer() const {
    const ChartStep* step = Step();
    if (!step)
        return false;
    if (step->Kind == StepKind::Question)
        return true;
    // While confirming, no answer is possible during a clear or without a link.
    if (confirming_)
        return !clearing_ && connected();
    return step->Kind == StepKind::Measure && signalRunning_ && connected();
}

bool ChartRunner::CanGoOn() const {
    const ChartStep* step = Step();
    if (!step)
        return false;
    switch (step->Kind) {
    case StepKind::Instruction:
        return true;
    case StepKind::Code:
        return code_ != CodeAnswer::Waiting && connected();
    case StepKind::Clear:
        // A Clear step can go on only when its code is present and neither a confirmation nor a
        // clear is pending.
        return code_ == CodeAnswer::Present && !confirming_ && !clearing_ && connected();
    default:
        return false;
    }
}

void ChartRunner::Answer(bool yes) {
    if (!CanAnswer())
        return;
    if (confirming_) {
        // No leaves the codes as they are and the step as it was.
        confirming_ = false;
        // Yes starts the clear; No only redraws the step.
        if (yes)
            clear();
        else
            changed();
        return;
    }
    const ChartStep& step = *Step();
    // The answer goes into the walk translated.
    go(yes ? step.YesStep : step.NoStep, text(yes ? "Yes" : "No"));
}

void ChartRunner::GoOn() {
    if (!CanGoOn())
        return;
    const ChartStep& step = *Step();
    switch (step.Kind) {
    case StepKind::Instruction:
        go(step.YesStep, text("Next"));
        return;
    case StepKind::Code: {
        const bool present = code_ == CodeAnswer::Present;
        go(present ? step.YesStep : step.NoStep,
           text(present ? "DiagCodeIsPresent" : "DiagCodeIsNotPresent"));
        return;
    }
    case StepKind::Clear:
        // Going on from a Clear step only asks for confirmation; the clear itself starts in
        // Answer(true).
        confirming_ = true;
        changed();
        return;
    default:
        return;
    }
}

void ChartRunner::clear() {
    clearing_ = true;
    const int round = clearRound_;
    changed();
    // The reply is used only while the same step is still entered, since leave raises clearRound_.
    // If Back is pressed during a clear, a late reply is ignored; otherwise success takes the Yes
    // branch and failure the No branch.
    host_.ClearCodes([this, round](bool cleared) {
        if (round != clearRound_ || !Running())
            return;
        const ChartStep& now = *Step();
        go(cleared ? now.YesStep : now.NoStep,
           text(cleared ? "DiagCodesCleared" : "DiagCodesNotCleared"));
    });
}

void ChartRunner::Back() {
    if (walked_.empty() || !Running())
        return;
    // The previous step is entered afresh, with its signal or code watch started again; the answer
    // given there is dropped from the walk.
    leave();
    const int previous = walked_.back().step;
    walked_.pop_back();
    enter(previous);
    changed();
}

std::string ChartRunner::Title() const {
    if (chart_)
        return ChartName(text(chart_->TitleTag));
    return unusableTitle_.empty() ? std::string() : ChartName(text(unusableTitle_));
}

std::string ChartRunner::StepText() const {
    // With no loaded chart, the text says whether the chart is unknown or has no steps.
    if (chartMissing_)
        return unusableTitle_.empty() ? text("ChartNotAvailable")
                                      : replaced(text("ChartWithoutSteps"), Title());
    const ChartStep* step = Step();
    if (!step)
        return {};
    // While confirming or with nothing to clear, a Clear step shows a text naming the code; during
    // a clear or while waiting, its own text.
    if (step->Kind == StepKind::Clear && !clearing_) {
        if (confirming_)
            return replaced(text("DiagClearConfirm"), codeName(ownCode_));
        if (code_ == CodeAnswer::NotPresent)
            return replaced(text("DiagNothingToClear"), codeName(ownCode_));
    }
    return text(step->TextTag);
}

std::string ChartRunner::codeName(const std::string& code) const {
    return code == kAnyCode ? text(kAnyCode) : code;
}

std::string ChartRunner::codeLine() const {
    const std::string code = codeName(Step()->Kind == StepKind::Clear ? ownCode_ : Step()->Code);
    switch (code_) {
    case CodeAnswer::Waiting:
        return text("DiagCodeWaiting");
    case CodeAnswer::Present:
        return replaced(text("DiagCodePresent"), code);
    case CodeAnswer::NotPresent:
        return replaced(text("DiagCodeNotPresent"), code);
    }
    return {};
}

std::string ChartRunner::LiveText() const {
    const ChartStep* step = Step();
    if (!step || !needsLink())
        return {};
    // A refused signal is reported before the link is checked, so it is named even when offline.
    if (step->Kind == StepKind::Measure && !signalRunning_)
        return replaced(text("SignalNotAvailable"), text(step->Signal));
    if (!connected())
        return NoCommsText;
    switch (step->Kind) {
    case StepKind::Measure: {
        // "---" is shown until the first value arrives.
        const std::string value = display_.empty() ? "---" : display_ + " " + units_;
        std::string line = text(step->Signal) + ": " + value + " (" +
                           replaced(text("DiagExpectedRange"),
                                    host_.ExpectedRange(step->Signal, step->Low, step->High)) +
                           ")";
        if (const std::optional<bool> inRange = InRange())
            line += " - " + text(*inRange ? "DiagInRange" : "DiagOutOfRange");
        return line;
    }
    case StepKind::Code:
        return codeLine();
    default:
        return clearing_ ? text("DiagClearing") : codeLine();
    }
}

std::optional<bool> ChartRunner::InRange() const {
    const ChartStep* step = Step();
    if (!step || step->Kind != StepKind::Measure || !metric_)
        return std::nullopt;
    // Both bounds count as in range: with Low 11 and High 14, a value of 14 is in range. There is
    // no verdict before the first value.
    return *metric_ >= step->Low && *metric_ <= step->High;
}

std::string ChartRunner::PicturePath() const {
    const ChartStep* step = Step();
    if (!step || step->Picture.empty())
        return {};
    return ImagePath + "/" + step->Picture;
}

std::vector<std::string> ChartRunner::Walk() const {
    std::vector<std::string> lines;
    if (!chart_)
        return lines;
    // Each walked step is listed, then the current step. A Code step's answer is left out when its
    // live line states the code's state, for example "Check fuse" followed by "P0100 present".
    for (const Walked& w : walked_) {
        const ChartStep& step = chart_->Steps[static_cast<std::size_t>(w.step)];
        // A code's state is said by its live line; other steps name their answer.
        if (step.Kind == StepKind::Code && !w.live.empty())
            lines.push_back(text(step.TextTag));
        else
            lines.push_back(text(step.TextTag) + " - " + w.answer);
        if (!w.live.empty())
            lines.push_back(w.live);
    }
    if (Step()) {
        lines.push_back(StepText());
        if (const std::string live = LiveText(); !live.empty())
            lines.push_back(live);
    }
    return lines;
}

} // namespace tolvar
