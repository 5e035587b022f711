// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/live_session.h"
#include "live/sensor_meters.h"
#include "support/binding_vehicle.h"

#include <gtest/gtest.h>

namespace tolvar {
namespace {

// What a trigger compares: numbers, flags as -1/0, formatted numbers; a text that is no
// number never meets a comparison.
TEST(LiveSession, ComparableValues) {
    const std::pair<ShownValue, std::optional<double>> cases[] = {
        {ShownValue(12.5), 12.5},
        {ShownValue(true), -1.0},
        {ShownValue(false), 0.0},
        {ShownValue(int64_t{-7}), -7.0},
        {ShownValue(std::string("1,250")), 1250.0},
        {ShownValue(std::string("-3.5")), -3.5},
        {ShownValue(std::string("FFTC")), std::nullopt},
        {ShownValue(std::string("12abc")), std::nullopt},
        {ShownValue(std::string("")), std::nullopt},
        {ShownValue(std::string("---")), std::nullopt},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(NumberOf(value), expected) << ValueText(value);
}

TEST(LiveSession, Comparisons) {
    EXPECT_TRUE(MeetsComparison(3000, 0, 3000));
    EXPECT_FALSE(MeetsComparison(3000.5, 0, 3000));
    EXPECT_TRUE(MeetsComparison(3001, 1, 3000));
    EXPECT_FALSE(MeetsComparison(3000, 1, 3000));
    EXPECT_TRUE(MeetsComparison(-41, 2, -40));
    EXPECT_FALSE(MeetsComparison(-40, 2, -40));
    EXPECT_FALSE(MeetsComparison(1, 3, 0)) << "no such comparison";
}

// The live session on a binding, without any widget: marked, it stops itself 10 s after
// the mark through the slider contract, replays the ring, and resumes with the items as
// they were at the stop.
class Session : public testing::BindingTest {
protected:
    Session() {
        Select(1);
        host.screen = &screen;
        binding.StartItem("RPM", -1, 1);
        binding.StartItem("ECT", -1, 2);
        session.Open();
    }
    void Feed(int16_t item, int32_t stamp, int32_t raw) {
        binding.OnNewData(item, stamp, raw);
        binding.ProcessEvents();
    }
    // A screen that hands the binding the session's slider, as the recording screens do.
    struct Recorder final : Screen {
        LiveSession* session = nullptr;
        std::string FormName() const override { return "frmdatadisplay"; }
        RecordingControls* Recording() override { return session; }
    } screen;
    LiveSession session{binding, binding, model, true};
    int changes = 0;
};

TEST_F(Session, MarkStopReplayAndResume) {
    screen.session = &session;
    session.Changed = [this] { ++changes; };
    EXPECT_FALSE(session.Mark()) << "nothing recorded yet";
    Feed(1, 10'000, 1000); // t = 0
    Feed(4, 10'500, 100);  // t = 0.5 s, 60 degrees
    ASSERT_TRUE(session.Mark());
    EXPECT_EQ(session.Mode(), RecordingMode::Marked);
    EXPECT_EQ(binding.Trigger().TriggerTime, 501);
    Feed(1, 20'400, 2000);
    EXPECT_EQ(session.Mode(), RecordingMode::Marked) << "9.9 s after the mark";
    Feed(1, 20'600, 3000);
    EXPECT_EQ(session.Mode(), RecordingMode::Stopped) << "10 s after the mark";
    EXPECT_FALSE(binding.LiveData());
    EXPECT_FALSE(model.Item(1).Requested) << "every item stopped";
    EXPECT_GT(changes, 0);

    const auto at = session.Replay(1.0);
    ASSERT_EQ(at.size(), 2u);
    EXPECT_DOUBLE_EQ(std::get<double>(at.at(1)), 1000);
    EXPECT_DOUBLE_EQ(std::get<double>(at.at(4)), 60);
    EXPECT_TRUE(session.Replay(-1).empty()) << "nothing at or before";

    session.Resume(false, 3);
    EXPECT_EQ(session.Mode(), RecordingMode::Live);
    EXPECT_TRUE(binding.LiveData());
    EXPECT_TRUE(model.Item(1).Requested) << "the items as they were at the stop";
    EXPECT_TRUE(binding.Recording().Empty());
}

TEST_F(Session, NoMarkWhileTheLinkIsDown) {
    Feed(1, 10'000, 1000);
    session.SetLinkUp(false);
    EXPECT_FALSE(session.Mark());
    session.SetLinkUp(true);
    EXPECT_TRUE(session.Mark());
}

// The sensor meters: the user's choice keeps its meter when the screen fills again, the
// default items take the meters left, and a manufacturer-only default gives way to an
// ordinary grid item.
TEST_F(Session, SensorMetersKeepTheUsersChoice) {
    SensorMeters::MeterItems kept{-1, -1, -1, -1};
    SensorMeters meters(binding, model, kept);
    meters.Fill(false);
    std::vector<std::string> shown;
    for (int k = 0; k < SensorMeters::kMeters; ++k)
        shown.push_back(meters.ItemOn(k) >= 1 ? model.Item(meters.ItemOn(k)).tag : "");
    EXPECT_EQ(shown, (std::vector<std::string>{"RPM", "MAP", "ECT", ""}));
    EXPECT_TRUE(model.Item(1).Requested);

    const int running = model.FindItemByTag("Running")->ReqID;
    meters.Choose(2, running);
    EXPECT_FALSE(model.FindItemByTag("ECT")->SensorData);
    EXPECT_EQ(kept[2], running);
    SensorMeters reopened(binding, model, kept);
    reopened.Fill(false);
    EXPECT_EQ(reopened.ItemOn(2), running) << "kept, though RPM and MAP come first";
    EXPECT_EQ(reopened.MeterOf(model.Item(running)), 2);

    model.FindItemByTag("RPM")->ManufOnly = true;
    reopened.Fill(false);
    for (int k = 0; k < SensorMeters::kMeters; ++k)
        if (const int p = reopened.ItemOn(k); p >= 1) {
            EXPECT_NE(model.Item(p).tag, "RPM");
            EXPECT_TRUE(model.Item(p).DataGrid) << model.Item(p).tag;
        }
}

} // namespace
} // namespace tolvar
