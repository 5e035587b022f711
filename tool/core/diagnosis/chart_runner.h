// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "diagnosis/diag_chart.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tolvar {

// What the diagnosis control asks of the tool while it runs a chart (the control's events).
class DiagnosisHost {
public:
    virtual ~DiagnosisHost() = default;
    // Starts a live signal; false when the vehicle has no such item or no slot is free, so
    // that the step says so instead of waiting for a value that never comes.
    virtual bool RequestSignal(const std::string& name) = 0;
    virtual void ReleaseSignal(const std::string& name) = 0;
    // Watches a code (a PCode or "Any Code") in the fault lists of the mask; the answer
    // comes as CodeState.
    virtual void WatchCode(const std::string& code, int32_t statusMask) = 0;
    virtual void StopCodeWatch() = 0;
    // Clears the ECU's codes; `done` learns whether they were cleared.
    virtual void ClearCodes(std::function<void(bool cleared)> done) = 0;
    virtual std::string TranslateText(const std::string& key) = 0;
    virtual bool QueryConnected() = 0;
    virtual int32_t QueryCommStatus() = 0;
    // A Measure step's expected range (low and high in metric units) as the technician
    // reads it: in the signal's units in use, with their text.
    virtual std::string ExpectedRange(const std::string& signal, double low, double high) = 0;
};

// The answer of the code watch a Code step waits for.
enum class CodeAnswer { Waiting, Present, NotPresent };

// The diagnosis control: walks a chart step by step with the technician's answers, the
// live signals and the code watch, and remembers the walk for Back and for the report.
class ChartRunner {
public:
    explicit ChartRunner(DiagnosisHost& host);
    ChartRunner(const ChartRunner&) = delete;
    ChartRunner& operator=(const ChartRunner&) = delete;

    // The pictures' folder, the vehicle's text for a missing link, and the display id the
    // tool gives the code watch.
    std::string ImagePath;
    std::string NoCommsText;
    int16_t WatchID = 0;

    // Runs a chart from its first step; false when the database has no usable chart of
    // that id (the step text then says the chart is not available).
    bool StartChart(const std::string& chartId, const DiagDatabase& diagnostics);
    void StopChart();
    // A live value: metric is empty for a value that is text.
    void SignalValue(const std::string& name, std::optional<double> metric,
                     const std::string& display, const std::string& units);
    void CodeState(const std::string& code, bool present);
    // The link went or came back: no stale value stays on the step.
    void LinkChanged();

    // The technician's buttons and whether each may be pressed now.
    bool AsksYesNo() const;
    bool CanAnswer() const;
    bool CanGoOn() const;
    bool CanGoBack() const { return !walked_.empty(); }
    void Answer(bool yes);
    void GoOn();
    void Back();

    // What the control shows.
    bool Running() const { return chart_.has_value() && current_ >= 0; }
    // A Clear step waits for the technician's yes before the codes are cleared.
    bool ConfirmingClear() const { return confirming_; }
    const ChartStep* Step() const;
    std::string Title() const;
    std::string StepText() const;
    // The live line: the signal's value, the code's state, the clearing, or why none.
    std::string LiveText() const;
    // A Measure step's value against its range; empty without a number.
    std::optional<bool> InRange() const;
    // The step's picture in the images folder; empty when it has none.
    std::string PicturePath() const;
    // The steps walked so far with their answers and the live line each showed when it was
    // answered, then the step shown with its live line.
    std::vector<std::string> Walk() const;

    // Called after every change of what the control shows.
    std::function<void()> Changed;

private:
    struct Walked {
        int step;
        std::string answer;
        std::string live;
    };
    void enter(int step);
    void leave();
    void go(const std::string& stepId, const std::string& answer);
    void changed();
    std::string text(const std::string& key) const;
    std::string codeName(const std::string& code) const;
    std::string codeLine() const;
    void clear();
    bool needsLink() const;
    bool connected() const;

    DiagnosisHost& host_;
    std::optional<DiagChart> chart_;
    int current_ = -1;
    std::vector<Walked> walked_;
    bool signalRunning_ = false;
    std::optional<double> metric_;
    std::string display_;
    std::string units_;
    CodeAnswer code_ = CodeAnswer::Waiting;
    bool clearing_ = false;
    bool confirming_ = false;
    // The code the chart is about: clearing is offered only while it is stored, since
    // clearing erases every stored code.
    std::string ownCode_;
    // Answers of a clearing begun on a step since left are not this step's.
    int clearRound_ = 0;
    bool chartMissing_ = false;
    // The title of a chart the database lists but cannot be walked (no or broken steps).
    std::string unusableTitle_;
};

} // namespace tolvar
