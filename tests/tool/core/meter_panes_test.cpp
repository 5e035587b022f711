// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/meter_panes.h"
#include "support/binding_vehicle.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tolvar {
namespace {

// The Charts and Meters panes on the binding's own vehicle: items 1 RPM, 3 MAP, 4 ECT,
// 5 Running and 6 Mil (flags), 10 RPM2 are grid items.
class Panes : public testing::BindingTest {
protected:
    Panes() { Select(1); }
    // Only these item positions are grid items.
    void GridItems(const std::vector<int>& positions) {
        for (RequestItem& item : *model.Items)
            item.DataGrid = false;
        for (const int position : positions)
            model.Item(position).DataGrid = true;
        panes.Build(false);
    }
    // The panes on these browse positions (-1: one pane).
    void Open(int first, int second) {
        const std::vector<int>& list = panes.BrowseList();
        std::vector<int> rows(list.begin(), list.end());
        panes.Init(rows, MeterPanes::View::Charts, first + 1,
                   second < 0 ? MeterPanes::kNoSecond : second + 1);
    }
    void Feed(int16_t item, int32_t stamp, int32_t raw) {
        binding.OnNewData(item, stamp, raw);
        binding.ProcessEvents();
    }
    MeterPanes panes{binding, model};
};

// Previous and next across the browse list: one item skips the other pane's, the ends
// and the two-item case leave nothing to step to.
TEST_F(Panes, NavigationTable) {
    const std::vector<int> six = {1, 3, 4, 5, 6, 10};
    struct Case {
        std::vector<int> grid;
        int first, second;
        int prev0, next0, prev1, next1;
    } cases[] = {
        {six, 0, -1, -1, 1, -1, -1},    {six, 5, -1, 4, -1, -1, -1},
        {six, 2, 3, 1, 4, 1, 4},        {six, 0, 1, -1, 2, -1, 2},
        {six, 5, 4, 3, -1, 3, -1},      {six, 3, 0, 2, 4, -1, 1},
        {{1, 4}, 0, 1, -1, -1, -1, -1}, {{1, 4}, 1, 0, -1, -1, -1, -1},
        {{4}, 0, -1, -1, -1, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.grid.size() << " items, panes at " << c.first << " and " << c.second);
        GridItems(c.grid);
        Open(c.first, c.second);
        EXPECT_EQ(panes.Position(0), c.first);
        EXPECT_EQ(panes.Position(1), c.second);
        EXPECT_EQ(panes.StepTarget(0, -1), c.prev0);
        EXPECT_EQ(panes.StepTarget(0, 1), c.next0);
        EXPECT_EQ(panes.StepTarget(1, -1), c.prev1);
        EXPECT_EQ(panes.StepTarget(1, 1), c.next1);
    }
}

TEST_F(Panes, BrowseListSecondPaneAndPolling) {
    model.Item(4).ManufOnly = true;
    panes.Build(false);
    EXPECT_EQ(panes.BrowseList(), (std::vector<int>{1, 3, 5, 6, 10})) << "no manufacturer item";
    panes.Build(true);
    EXPECT_EQ(panes.BrowseList(), (std::vector<int>{1, 3, 4, 5, 6, 10}));
    // An item outside the list (a layout may hold any) opens on the first position.
    panes.Build(false);
    EXPECT_EQ(panes.BrowsePositionOf(4), 0);
    panes.Init({4, 6}, MeterPanes::View::Meters, 1, 2);
    EXPECT_EQ(panes.ItemOf(0), 1);
    EXPECT_EQ(panes.ItemOf(1), 6);
    EXPECT_EQ(model.Item(1).ID, 0);
    EXPECT_EQ(model.Item(6).ID, 1);
    EXPECT_EQ(panes.SecondCandidates(), (std::vector<int>{1, 2, 3, 4})) << "all but pane 0's";

    // Showing another item stops the pane's former one; removing the pane stops its item.
    panes.Show(1, 1);
    EXPECT_FALSE(model.Item(6).Requested);
    EXPECT_TRUE(model.Item(3).Requested);
    panes.RemoveSecond();
    EXPECT_FALSE(model.Item(3).Requested);
    EXPECT_FALSE(panes.TwoPanes());
    EXPECT_TRUE(model.Item(1).Requested);
}

// The value axis in the units shown; a flag's axis is False/True.
TEST_F(Panes, ValueAxes) {
    RequestItem& ect = model.Item(4);
    ect.GraphLow = -40;
    ect.GraphHigh = 140;
    ect.MetricUnits = "C";
    ect.EnglishUnits = "F";
    ect.Units = "F";
    ect.FormatString = "0.0";
    panes.Build(false);
    panes.Init({1, 4, 5}, MeterPanes::View::Charts, 2, 3);
    const ValueAxis us = panes.Axis(
        0, [](double v, const std::string&, const std::string&) { return v * 1.8 + 32; });
    EXPECT_DOUBLE_EQ(us.low, -40);
    EXPECT_DOUBLE_EQ(us.high, 284);
    EXPECT_EQ(us.decimals, 1);
    EXPECT_FALSE(us.flags);
    const ValueAxis flag = panes.Axis(1, {});
    EXPECT_TRUE(flag.flags);
    EXPECT_LT(flag.low, 0);
    EXPECT_GT(flag.high, 1);
}

// A flag is charted as 0/1 steps; a number from its first value at 0 s; a text is kept
// off the chart.
TEST_F(Panes, WhatAValueAddsToTheChart) {
    panes.Build(false);
    panes.Init({5, 1}, MeterPanes::View::Charts, 1, 2);
    auto chart = [this](int pane, const ShownValue& value, int32_t ts) {
        bool cleared = false;
        std::vector<std::pair<double, double>> points;
        for (const ChartPoint& p : panes.Chart(pane, value, ts, cleared))
            points.emplace_back(p.x, p.y);
        return points;
    };
    using Points = std::vector<std::pair<double, double>>;
    EXPECT_EQ(chart(0, false, 500), (Points{{0, 0}, {0.5, 0}}));
    EXPECT_EQ(chart(0, true, 1000), (Points{{1, 0}, {1, 1}})) << "a step up, drawn at 1";
    EXPECT_EQ(chart(0, true, 1500), (Points{{1.5, 1}}));
    EXPECT_EQ(chart(0, false, 2000), (Points{{2, 1}, {2, 0}}));
    EXPECT_EQ(chart(0, std::string("---"), 2001), Points{}) << "a gap draws nothing";
    const Points afterGap = chart(0, true, 6000);
    ASSERT_EQ(afterGap.size(), 2U) << "a break, then the value without a step";
    EXPECT_TRUE(std::isnan(afterGap[0].second));
    EXPECT_EQ(afterGap[1], (std::pair<double, double>{6, 1}));

    EXPECT_EQ(chart(1, std::string("1,250"), 250), (Points{{0, 1250}, {0.25, 1250}}));
    EXPECT_EQ(chart(1, std::string("ERR!"), 300), Points{}) << "no number, no point";
    bool cleared = false;
    panes.Chart(1, 900.0, 100, cleared);
    EXPECT_TRUE(cleared) << "time ran back: the chart starts again";

    RequestItem& rpm = model.Item(1);
    for (const char* type : {"RevHex", "BCD"}) {
        rpm.ConversionType = type;
        EXPECT_FALSE(MeterPanes::Charted(rpm)) << type;
        EXPECT_EQ(chart(1, std::string("12"), 400), Points{}) << type;
    }
    rpm.ConversionType = "Special";
    rpm.ConversionName = "HEX";
    EXPECT_FALSE(MeterPanes::Charted(rpm));
    rpm.ConversionName = "LSC";
    EXPECT_TRUE(MeterPanes::Charted(rpm));

    EXPECT_DOUBLE_EQ(MeterPanes::TimeWindow(4).from, 0);
    EXPECT_DOUBLE_EQ(MeterPanes::TimeWindow(4).to, 10);
    EXPECT_DOUBLE_EQ(MeterPanes::TimeWindow(25).from, 15);
}

// Replay in meter view blanks a visible pane whose item has no value at or before the
// slider, though Stop has cleared every item's Requested.
TEST_F(Panes, MeterReplayBlanksPanesWithoutValues) {
    LiveSession session(binding, binding, model, true, false);
    panes.Build(false);
    panes.Init({1, 4}, MeterPanes::View::Meters, 1, 2);
    session.Open();
    Feed(1, 5000, 1200);
    Feed(1, 6000, 1500);
    Feed(4, 7000, 100);
    session.Stop();
    auto shown = panes.Replay(session, 1.5);
    ASSERT_TRUE(shown[0]);
    EXPECT_EQ(ValueText(*shown[0]), "1500");
    EXPECT_FALSE(shown[1]);
    shown = panes.Replay(session, 2.0);
    ASSERT_TRUE(shown[1]);
    EXPECT_EQ(ValueText(*shown[1]), "60");
}

} // namespace
} // namespace tolvar
