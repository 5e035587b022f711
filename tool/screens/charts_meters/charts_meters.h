// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "live/live_session.h"
#include "live/meter_panes.h"
#include "recording/live_screen_part.h"
#include "windows/screen_window.h"

#include <array>

class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace tolvar {

class ChartPane;
class RecordingBar;
class ScreenContext;
class TextMeter;

// Charts and Meters: one item, or two stacked, as a big meter or a live strip chart; the
// items are stepped through with previous/next, a second pane is added and removed, and
// the display is marked, stopped and replayed as the Data Display is. Opened over the Data
// Display, to which it returns.
class ChartsMeters final : public ScreenWindow, public LiveScreen {
public:
    // rows: the Data Display's item positions, row 1 first; start1 and start2 rows of it
    // (start2 MeterPanes::kNoSecond for one pane). continued: the recording session of the
    // screen below, which this one goes on with and hands back when it closes.
    ChartsMeters(ScreenContext& context, LiveSession* continued, std::vector<int> rows,
                 MeterPanes::View view, int start1, int start2 = MeterPanes::kNoSecond);
    ~ChartsMeters() override;

    void GotData(const ShownValue& value, RequestItem& item, int32_t ts) override;
    void GotFaultCodes(int position, const std::string& list) override;
    bool KeyHandler(int key, bool alt) override;
    RecordingControls* Recording() override { return &live_; }
    bool HasReport() const override { return true; }
    // The charts drawn in print colours, or the meters' values boxed.
    void ComposeReport(Report& report) override;
    void Unloading() override;
    void UnitsToggled() override;
    void LinkStatusShown(bool connected, const QString& statusText) override;

    // The user's actions, as the buttons and keys run them.
    void Step(int pane, int direction);
    void ToggleView();
    // The second pane: the selection list (Plus) or its removal (Minus).
    void PressSecond();
    void ChooseSecond(int position);
    void Mark() override;
    void Stop() override;
    void Resume() override;
    void Replay(double seconds) override;
    void BlankValues() override;
    std::vector<int> ShownItems() const override;

    // What the screen shows, for its users and tests.
    const MeterPanes& Panes() const { return panes_; }
    const LiveSession& Session() const { return session_; }
    TextMeter* Meter(int pane) const { return meters_[static_cast<std::size_t>(pane)]; }
    ChartPane* Chart(int pane) const { return charts_[static_cast<std::size_t>(pane)]; }
    // The chart shows in the pane (else the meter).
    bool ChartShown(int pane) const;
    bool PaneShown(int pane) const;
    QPushButton* PreviousButton(int pane) const {
        return previous_[static_cast<std::size_t>(pane)];
    }
    QPushButton* NextButton(int pane) const { return next_[static_cast<std::size_t>(pane)]; }
    QPushButton* SecondButton() const { return second_; }
    QPushButton* ToggleButton() const { return toggle_; }
    RecordingBar* Bar() const { return live_.Bar(); }

private:
    void initialise();
    void showItem(int pane, int position);
    void showPane(int pane);
    void showButtons();
    void clearCharts();
    void redrawCharts();
    void redrawAll();
    void alignPlots();

    ScreenContext& context_;
    LiveSession session_;
    LiveSession* continued_;
    LiveScreenPart live_;
    MeterPanes panes_;
    std::vector<int> rows_;
    MeterPanes::View startView_;
    int start1_, start2_;
    std::array<QStackedWidget*, MeterPanes::kPanes> stacks_{};
    std::array<TextMeter*, MeterPanes::kPanes> meters_{};
    std::array<ChartPane*, MeterPanes::kPanes> charts_{};
    std::array<QPushButton*, MeterPanes::kPanes> previous_{};
    std::array<QPushButton*, MeterPanes::kPanes> next_{};
    QPushButton* second_;
    QPushButton* toggle_;
};

} // namespace tolvar
