// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/meter_panes.h"

#include <algorithm>
#include <limits>

namespace tolvar {

namespace {

// A flag's axis: False at 0 and True at 1, with room around both.
constexpr double kFlagLow = -0.5;
constexpr double kFlagHigh = 1.5;

// Counts the '0' and '#' characters directly after the first '.'. So "0.0#" gives 2, "0.00 V"
// gives 2, and "#,##0" gives 0.
int decimalsOf(const std::string& format) {
    const auto point = format.find('.');
    if (point == std::string::npos)
        return 0;
    int decimals = 0;
    for (auto k = point + 1; k < format.size() && (format[k] == '0' || format[k] == '#'); ++k)
        ++decimals;
    return decimals;
}

} // namespace

MeterPanes::MeterPanes(ItemPolling& polling, ItemModel& model) : polling_(polling), model_(model) {}

// browse_ holds the 1-based item positions of the grid items, in list order.
void MeterPanes::Build(bool superUser) {
    browse_.clear();
    if (!model_.HasItems())
        return;
    const auto& items = *model_.Items;
    for (std::size_t k = 0; k < items.size(); ++k)
        if (items[k].DataGrid && (!items[k].ManufOnly || superUser))
            browse_.push_back(static_cast<int>(k) + 1);
}

int MeterPanes::BrowsePositionOf(int itemPosition) const {
    if (browse_.empty())
        return -1;
    const auto found = std::find(browse_.begin(), browse_.end(), itemPosition);
    // The value returned is an index into browse_, not an item position.
    return found == browse_.end() ? 0 : static_cast<int>(found - browse_.begin());
}

void MeterPanes::Init(const std::vector<int>& rows, View view, int start1, int start2,
                      bool reading) {
    view_ = view;
    positions_ = {-1, -1};
    // Maps a 1-based row to its item position, or to 0 for a row out of range. Position 0 is not
    // in the browse list, so the pane falls back to its first entry.
    auto rowItem = [&rows](int row) {
        return row >= 1 && row <= static_cast<int>(rows.size())
                   ? rows[static_cast<std::size_t>(row - 1)]
                   : 0;
    };
    if (const int first = BrowsePositionOf(rowItem(start1)); first >= 0)
        Show(0, first, reading);
    if (start2 != kNoSecond) {
        const int second = BrowsePositionOf(rowItem(start2));
        // The second pane opens only when it would show a different entry from pane 0.
        if (second >= 0 && second != Position(0))
            Show(1, second, reading);
    }
}

int MeterPanes::ItemOf(int pane) const {
    const int position = Position(pane);
    return position >= 0 && position < static_cast<int>(browse_.size())
               ? browse_[static_cast<std::size_t>(position)]
               : 0;
}

// A pane matches when its item position equals the item's ReqID. Panes that show nothing never
// match.
int MeterPanes::PaneOf(const RequestItem& item) const {
    for (int pane = 0; pane < kPanes; ++pane)
        if (ItemOf(pane) != 0 && ItemOf(pane) == item.ReqID)
            return pane;
    return -1;
}

void MeterPanes::Show(int pane, int position, bool reading) {
    // A position out of range leaves the pane as it is.
    if (position < 0 || position >= static_cast<int>(browse_.size()))
        return;
    if (const int shown = ItemOf(pane); shown != 0)
        polling_.StopItem("", shown);
    positions_[static_cast<std::size_t>(pane)] = position;
    // This clears the traces of both panes, not just this one.
    clearTraces();
    if (reading)
        start(pane);
}

void MeterPanes::start(int pane) {
    if (const int position = ItemOf(pane); position != 0)
        polling_.StartItem(model_.Item(position).tag, position, static_cast<int16_t>(pane));
}

// Suppose the panes are at positions 2 and 3 of five. Stepping pane 0 by +1 lands on pane 1's
// entry and so skips to 4. A step off either end of the list gives -1.
int MeterPanes::StepTarget(int pane, int direction) const {
    int next = Position(pane);
    if (next < 0)
        return -1;
    next += direction;
    if (TwoPanes() && next == Position(1 - pane))
        next += direction;
    return next >= 0 && next < static_cast<int>(browse_.size()) ? next : -1;
}

std::vector<int> MeterPanes::SecondCandidates() const {
    std::vector<int> candidates;
    for (int k = 0; k < static_cast<int>(browse_.size()); ++k)
        if (k != Position(0))
            candidates.push_back(k);
    return candidates;
}

void MeterPanes::RemoveSecond() {
    if (const int shown = ItemOf(1); shown != 0)
        polling_.StopItem("", shown);
    // The item is stopped before the pane forgets which item it had.
    positions_[1] = -1;
}

// start skips any pane that shows nothing.
void MeterPanes::Restart() {
    clearTraces();
    for (int pane = 0; pane < kPanes; ++pane)
        start(pane);
}

void MeterPanes::BreakTraces() {
    // Only a pane that has drawn something breaks. An empty trace starts fresh anyway.
    for (Trace& trace : traces_)
        trace.broken = trace.drawn;
}

void MeterPanes::clearTraces() {
    traces_ = {};
}

bool MeterPanes::Charted(const RequestItem& item) {
    const std::string& type = item.ConversionType;
    if (type == "RevHex" || type == "BCD")
        return false;
    // "Special" items are charted only when their ConversionName is "LSC".
    return type != "Special" || item.ConversionName == "LSC";
}

ValueAxis MeterPanes::Axis(int pane, const UnitConversion& convert) const {
    ValueAxis axis;
    const int position = ItemOf(pane);
    if (position == 0)
        return axis;
    const RequestItem& item = model_.Item(position);
    if (item.ConversionType == "Bitmap") {
        axis.flags = true;
        axis.low = kFlagLow;
        axis.high = kFlagHigh;
        return axis;
    }
    axis.low = item.GraphLow;
    axis.high = item.GraphHigh;
    // The graph range is converted from metric to English units only when the item is shown in
    // English units and the two units differ.
    if (item.Units == item.EnglishUnits && item.EnglishUnits != item.MetricUnits && convert) {
        axis.low = convert(axis.low, item.MetricUnits, item.EnglishUnits);
        axis.high = convert(axis.high, item.MetricUnits, item.EnglishUnits);
    }
    // An item without a graph range still gets an axis to draw on.
    if (axis.high <= axis.low)
        axis.high = axis.low + 1;
    axis.decimals = decimalsOf(item.FormatString);
    return axis;
}

std::vector<ChartPoint> MeterPanes::Chart(int pane, const ShownValue& value, int32_t ts,
                                          bool& cleared) {
    cleared = false;
    std::vector<ChartPoint> points;
    const int position = ItemOf(pane);
    if (position == 0 || !Charted(model_.Item(position)))
        return points;
    Trace& trace = traces_[static_cast<std::size_t>(pane)];
    // A gap draws nothing. It only breaks the line before the next value.
    if (IsGap(value)) {
        trace.broken = trace.drawn;
        return points;
    }
    const std::optional<double> number = NumberOf(value);
    if (!number)
        return points;
    // A flag reads -1 for True; it is drawn at 1.
    const bool flag = model_.Item(position).ConversionType == "Bitmap";
    const double y = flag ? -*number : *number;
    // When time runs back, such as when a new recording starts, the trace restarts and the caller
    // must clear the chart.
    if (trace.drawn && ts < trace.last) {
        trace = {};
        cleared = true;
    }
    const double x = ts / 1000.0;
    // The first point also puts the value at 0 s, so the line starts at the left edge.
    if (!trace.drawn)
        points.push_back({0, y});
    else if (trace.broken)
        points.push_back({x, std::numeric_limits<double>::quiet_NaN()});
    else if (flag && y != trace.lastY)
        points.push_back({x, trace.lastY});
    points.push_back({x, y});
    trace.drawn = true;
    trace.last = ts;
    trace.lastY = y;
    trace.broken = false;
    return points;
}

TimeSpan MeterPanes::TimeWindow(double seconds) {
    // At 4 s the window is 0-10 s. At 25 s it is 15-25 s.
    if (seconds - kShownSeconds < 0)
        return {0, kShownSeconds};
    return {seconds - kShownSeconds, seconds};
}

std::array<std::optional<ShownValue>, MeterPanes::kPanes> MeterPanes::Replay(LiveSession& session,
                                                                             double seconds) {
    std::array<std::optional<ShownValue>, kPanes> values;
    const std::map<int, ShownValue> shown = session.Replay(seconds);
    // A pane with no item asks for position 0. session.Replay only returns positions from 1 up, so
    // that pane stays empty.
    for (int pane = 0; pane < kPanes; ++pane)
        if (const auto found = shown.find(ItemOf(pane)); found != shown.end())
            values[static_cast<std::size_t>(pane)] = found->second;
    return values;
}

} // namespace tolvar
