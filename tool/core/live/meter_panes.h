// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "live/live_session.h"

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace tolvar {

// A point of a pane's chart: seconds since the recording began and the value drawn. A
// point whose value is NaN breaks the line: there was no data between its neighbours.
struct ChartPoint {
    double x = 0;
    double y = 0;
};

// A chart's time axis in seconds.
struct TimeSpan {
    double from = 0;
    double to = 10;
};

// A chart's value axis: the item's graph range in the units shown, or the False/True steps
// of a flag; decimals from the item's display format.
struct ValueAxis {
    bool flags = false;
    double low = 0;
    double high = 1;
    int decimals = 0;
};

// The Charts and Meters screen without widgets: the browse list of grid items, one or two
// panes each showing one of them, stepping through the list, the second pane, the view,
// what each value adds to a pane's chart and what the panes show on replay.
class MeterPanes {
public:
    static constexpr int kPanes = 2;
    // The Data Display's "no second item".
    static constexpr int kNoSecond = 32767;
    // Seconds a chart shows, and the seconds of points it keeps: the slider's 30 s window
    // of replay plus the 10 s shown.
    static constexpr double kShownSeconds = 10;
    static constexpr double kKeptSeconds = 40;
    enum class View { Meters = 0, Charts = 1 };

    MeterPanes(ItemPolling& polling, ItemModel& model);

    // The browse list: every grid item, the manufacturer's only in super-user mode.
    void Build(bool superUser);
    const std::vector<int>& BrowseList() const { return browse_; }
    // The browse position of an item position; the first position for an item not in the
    // list (a loaded layout may hold any item), -1 only when the list is empty.
    int BrowsePositionOf(int itemPosition) const;

    // Opens on the Data Display's rows (item positions, row 1 first): pane 0 on row start1,
    // pane 1 on row start2 unless it is kNoSecond. reading: the panes' items are started (a
    // stopped recording opens for replay without).
    void Init(const std::vector<int>& rows, View view, int start1, int start2, bool reading = true);

    View CurrentView() const { return view_; }
    void Toggle() { view_ = view_ == View::Meters ? View::Charts : View::Meters; }
    // The browse position a pane shows, -1 for none; the item position, 0 for none.
    int Position(int pane) const { return positions_[static_cast<std::size_t>(pane)]; }
    int ItemOf(int pane) const;
    bool TwoPanes() const { return Position(1) >= 0; }
    // The pane that shows this item, -1 when none does.
    int PaneOf(const RequestItem& item) const;

    // Shows the browse position in the pane: its former item stopped, the pane's trace
    // begun again, the item started with the pane as its display id (unless not reading).
    // The recording goes on.
    void Show(int pane, int position, bool reading = true);
    // The browse position of the previous (-1) or next (+1) item for the pane, skipping
    // the other pane's item; -1 when there is none (its button is disabled).
    int StepTarget(int pane, int direction) const;
    bool CanStep(int pane, int direction) const { return StepTarget(pane, direction) >= 0; }
    // The browse positions offered for the second pane: all but pane 0's.
    std::vector<int> SecondCandidates() const;
    void RemoveSecond();
    // Starts the panes' items again (resume) on fresh charts.
    void Restart();
    // The link was lost: each pane's line breaks before its next value.
    void BreakTraces();

    // Is the item drawn on a chart? Texts (hexadecimal, codes, strings) are shown on the
    // meter only.
    static bool Charted(const RequestItem& item);
    ValueAxis Axis(int pane, const UnitConversion& convert) const;
    // What a value adds to its pane's chart: nothing for a value that is no number, the
    // first value at 0 s and at its own time, a flag's change as a step, a break before the
    // first value after a gap in the item's trace. cleared is set when time ran back and
    // the chart starts again.
    std::vector<ChartPoint> Chart(int pane, const ShownValue& value, int32_t ts, bool& cleared);
    // The chart's time window at the newest time or the slider position (s).
    static TimeSpan TimeWindow(double seconds);
    // The panes' meter values at a slider position of a stopped recording: none where the
    // pane's item has no value at or before it.
    std::array<std::optional<ShownValue>, kPanes> Replay(LiveSession& session, double seconds);

private:
    void start(int pane);
    void clearTraces();

    ItemPolling& polling_;
    ItemModel& model_;
    std::vector<int> browse_;
    std::array<int, kPanes> positions_{-1, -1};
    View view_ = View::Meters;
    struct Trace {
        int32_t last = 0;
        bool drawn = false;
        double lastY = 0;
        bool broken = false;
    };
    std::array<Trace, kPanes> traces_{};
};

} // namespace tolvar
