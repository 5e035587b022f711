// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/binding_vehicle.h"

#include <gtest/gtest.h>

namespace tolvar {
namespace {

using testing::NamedScreen;
using testing::ScriptedServer;
using testing::ServerCall;

using Binding = testing::BindingTest;

TEST_F(Binding, SelectingAVehicleStartsItsServerAndRegistersItsItems) {
    binding.SelectVehicle(1);
    EXPECT_EQ(host.storedVehicle, 1);
    ASSERT_EQ(serversMade, 1);
    EXPECT_EQ(server->device, 32);
    EXPECT_EQ(server->clientName, "Tolvar Diagnostic System");
    EXPECT_EQ(calls.front(), (ServerCall{"RunTask"}));
    EXPECT_EQ(calls.back(), (ServerCall{"InitComm", 1}));
    EXPECT_EQ(host.startScreen, (std::pair<std::string, std::string>{"a.jpg", "TS 125"}));
    EXPECT_EQ(binding.Vehicle().BrandAccess, -1);
    EXPECT_EQ(model.Items->size(), 10u);

    // The same server kind keeps the server; another kind replaces it, the old one told to
    // end itself first.
    ScriptedServer* first = server;
    binding.SelectVehicle(2);
    EXPECT_EQ(serversMade, 1);
    EXPECT_EQ(binding.Vehicle().BrandAccess, 0);
    binding.SelectVehicle(3);
    EXPECT_EQ(serversMade, 2);
    EXPECT_EQ(first->clientName, "Killing - Tolvar Diagnostic System");
    EXPECT_EQ(binding.ServerKind(), kOlderServer);
}

TEST_F(Binding, TheBaseTimingScreenShowsEveryBaseTimeValueAndNothingElse) {
    Select(2); // RPM 1, ReadCurrent 2, ReadHistoric 3, BaseTime 4
    binding.SetBaseTimingMode(true);
    EXPECT_EQ(calls, (std::vector<ServerCall>{{"BaseTimingMode", 1}, {"Watch", 4, 1}}));
    NamedScreen screen("frmbasetime");
    screen.baseTiming = true;
    host.screen = &screen;
    binding.OnNewData(1, 1000, 1200); // a late value of the screen before
    for (int k = 0; k < 5; ++k)
        binding.OnNewData(4, 1100 + 200 * k, 148 + k);
    binding.ProcessEvents();
    ASSERT_EQ(screen.data.size(), 5u) << "every value queued, in one tick";
    EXPECT_EQ(screen.data.front().tag, "BaseTime");
    EXPECT_DOUBLE_EQ(std::get<double>(screen.data.back().value), 152 * 0.5 - 64);
    calls.clear();
    binding.SetBaseTimingMode(false);
    EXPECT_EQ(calls, (std::vector<ServerCall>{{"BaseTimingMode", 0}, {"Watch", 4, 0}}));
}

TEST_F(Binding, UnknownVehicleAndMissingDiagnosticsAreReported) {
    binding.SelectVehicle(99);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].first, "VehicleID NOT FOUND. (snh)");
    EXPECT_EQ(serversMade, 0);
    binding.SelectVehicle(4);
    EXPECT_FALSE(binding.Vehicle().DiagnosticsAvailable);
    EXPECT_EQ(host.messages.back().first, "*ErrLoadingDiagnostics*");
    EXPECT_EQ(calls.back(), (ServerCall{"InitComm", 1})) << "communication goes on";
}

TEST_F(Binding, GroupsTwoStepPairsAndSharedAddresses) {
    Select(1);
    binding.StartItem("Engine", -1, 5);
    EXPECT_EQ(calls, (std::vector<ServerCall>{{"Watch", 1, 1}, {"Watch", 4, 1}}));
    EXPECT_EQ(model.Item(1).ID, 0) << "group members take ids from 0";
    EXPECT_EQ(model.Item(4).ID, 1);

    calls.clear();
    binding.StartItem("MAP", -1, 3);
    EXPECT_EQ(calls, (std::vector<ServerCall>{{"Watch", 2, 1}, {"Watch", 3, 1}}));
    EXPECT_EQ(model.Item(2).ID, -3) << "the selector has no display slot";
    EXPECT_TRUE(model.Item(2).Requested);

    calls.clear();
    binding.StopItem("MAP", -1);
    EXPECT_EQ(calls, (std::vector<ServerCall>{{"Watch", 2, 0}, {"Watch", 3, 0}}));

    // RPM2 shares RPM's address: stopping RPM re-watches RPM2 before unwatching RPM.
    binding.StartItem("RPM2", -1, 7);
    calls.clear();
    binding.StopItem("RPM", -1);
    EXPECT_EQ(calls, (std::vector<ServerCall>{{"Watch", 10, 1}, {"Watch", 1, 0}}));

    // By translated text, the last matching item.
    binding.StartItem("RPM", -1, 0);
    calls.clear();
    binding.StopItem("Engine Speed", -1);
    EXPECT_EQ(calls.back(), (ServerCall{"Watch", 1, 0}));
}

TEST_F(Binding, CodesOfDeviceOneShareOneRequest) {
    Select(2);
    server->device = 1;
    binding.StartItem("ReadCurrent", -1, 0);
    binding.StartItem("ReadHistoric", -1, 1);
    calls.clear();
    binding.StopItem("ReadCurrent", -1);
    EXPECT_EQ(calls, (std::vector<ServerCall>{{"Watch", 3, 1}}))
        << "the historic item keeps the shared request; no stop is sent";
    calls.clear();
    binding.StopItem("ReadHistoric", -1);
    EXPECT_EQ(calls, (std::vector<ServerCall>{{"Watch", 3, 0}}));
}

TEST_F(Binding, DataIsConvertedRecordedAndDelivered) {
    Select(1);
    NamedScreen screen("frmdatadisplay");
    host.screen = &screen;
    binding.StartItem("RPM", -1, 1);
    binding.StartItem("ECT", -1, 2);
    binding.StartItem("Running", -1, 3);
    binding.StartItem("Mil", -1, 4);
    binding.OnNewData(1, 5000, 1500);
    binding.OnNewData(4, 5100, 120);
    binding.OnNewData(5, 5200, 9); // bits 0 and 3: both flag items from one value
    binding.ProcessEvents();
    ASSERT_EQ(screen.data.size(), 4u);
    EXPECT_EQ(screen.data[0].tag, "RPM");
    EXPECT_EQ(screen.data[0].ts, 0) << "the first value sets the time base";
    EXPECT_DOUBLE_EQ(std::get<double>(screen.data[1].value), 80.0);
    EXPECT_EQ(screen.data[1].ts, 100);
    EXPECT_EQ(screen.data[2].tag, "Running");
    EXPECT_EQ(screen.data[3].tag, "Mil");
    EXPECT_TRUE(std::get<bool>(screen.data[3].value));
    EXPECT_EQ(binding.Recording().Count(), 4);

    // A value for an item no longer requested unwatches it (RPM at its address is watched
    // again first) and is not delivered.
    calls.clear();
    binding.OnNewData(10, 5300, 1);
    binding.ProcessEvents();
    EXPECT_EQ(calls, (std::vector<ServerCall>{{"Watch", 1, 1}, {"Watch", 10, 0}}));
    EXPECT_EQ(screen.data.size(), 4u);

    // A negative relative time drops the event and ends the tick.
    binding.OnNewData(1, 4000, 1);
    binding.OnNewData(1, 6000, 2);
    binding.ProcessEvents();
    EXPECT_EQ(screen.data.size(), 4u);
    binding.ProcessEvents();
    EXPECT_EQ(screen.data.size(), 5u) << "the next tick goes on";

    // The selector bit picks the second equation of the two-step item.
    binding.StartItem("MAP", -1, 5);
    binding.OnNewData(2, 6100, 4);
    binding.OnNewData(3, 6200, 50);
    binding.ProcessEvents();
    EXPECT_TRUE(model.Item(3).UseSecondConversion);
    EXPECT_DOUBLE_EQ(std::get<double>(screen.data.back().value), 100.0);
}

// A busy link delivers more values between two ticks than a few dozen: every one of them
// reaches the screen, in the order the server sent them, and each item ends on its newest.
TEST_F(Binding, EveryQueuedValueIsDeliveredInOrderWhateverTheBurst) {
    Select(1);
    NamedScreen screen("frmdatadisplay");
    host.screen = &screen;
    binding.StartItem("RPM", -1, 1);
    binding.StartItem("ECT", -1, 2);
    int32_t stamp = 1000;
    for (const int burst : {40, 50, 54, 120}) {
        screen.data.clear();
        for (int i = 0; i < burst; ++i, stamp += 4)
            binding.OnNewData(i % 2 ? 4 : 1, stamp, i);
        binding.ProcessEvents();
        ASSERT_EQ(screen.data.size(), static_cast<std::size_t>(burst)) << burst;
        for (std::size_t k = 1; k < screen.data.size(); ++k)
            EXPECT_LT(screen.data[k - 1].ts, screen.data[k].ts) << burst;
        EXPECT_EQ(screen.data[screen.data.size() - 2].tag, "RPM");
        EXPECT_DOUBLE_EQ(std::get<double>(screen.data[screen.data.size() - 2].value), burst - 2);
        EXPECT_EQ(screen.data.back().tag, "ECT");
        EXPECT_DOUBLE_EQ(std::get<double>(screen.data.back().value), burst - 1 - 40.0);
        EXPECT_FALSE(binding.Queue().Pending());
    }
    EXPECT_EQ(binding.Queue().Dropped(), 0u);
}

// Only a UI that has not ticked for many seconds fills the queue: the oldest events go and
// are counted, the newest stay.
TEST(EventQueue, AFullQueueDropsAndCountsTheOldest) {
    EventQueue queue;
    const int total = static_cast<int>(EventQueue::kCapacity) + 5;
    for (int i = 0; i < total; ++i)
        queue.Put({1, i, RawData(i), EventKind::Data});
    EXPECT_EQ(queue.Dropped(), 5u);
    EXPECT_EQ(queue.Size(), EventQueue::kCapacity);
    EXPECT_EQ(queue.Take().TimeStamp, 5);
}

TEST_F(Binding, FaultListsSplitByLetterAndClearingIsReported) {
    Select(1);
    NamedScreen screen("frmtcodes");
    host.screen = &screen;
    host.debug = 1u << 20;
    binding.StartItem("ReadCurrent", -1, 0);
    binding.StartItem("ReadHistoric", -1, 1);
    binding.OnNewFaults(6, 100, "C1202/H3501/C0117/");
    binding.OnFaultsCleared(false);
    binding.ProcessEvents();
    EXPECT_EQ(screen.faults,
              (std::vector<std::pair<int, std::string>>{{7, "1202/0117/"}, {8, "3501/"}}));
    EXPECT_EQ(screen.cleared, 1);
    ASSERT_FALSE(host.messages.empty());
    EXPECT_EQ(host.messages.back(),
              (std::pair<std::string, int>{"*FAILURE: Faults NOT successfully cleared!*", 1000}));
    EXPECT_EQ(MatchCodeTags(model, SplitFaultList("C1202/H3501/", 'C')), "1202/");
    EXPECT_EQ(SplitFaultList("C1202/H3501/C0117", 'C'), "1202/") << "a tail without / is ignored";
}

// A code is matched by its whole entry: its digits inside a longer code, a time stamp or a
// count of another code's entry are not that code.
TEST(FaultListEntries, WholeEntriesAreCompared) {
    struct Case {
        std::string list, tag;
        std::size_t at;
    };
    const std::size_t none = std::string::npos;
    for (const Case& c : std::vector<Case>{{"1202/3501/", "3501", 5},
                                           {"11202/", "1202", none},
                                           {"0117 @ 1202 # 3/", "1202", none},
                                           {"0117 @ 12:00 # 1202/", "1202", none},
                                           {"0117 @ 12:00 # 3/1202 @ 1:00 # 1/", "1202", 17},
                                           {"3501/1202 @ 9:00 # 2", "1202", 5},
                                           {"3501/1202", "1202", none},
                                           {"1202/", "", none}})
        EXPECT_EQ(FindCodeEntry(c.list, c.tag), c.at) << c.list << " " << c.tag;
}

TEST_F(Binding, RecordingRingWrapsAndGapsMarkStops) {
    Select(1);
    NamedScreen screen("frmdatadisplay");
    host.screen = &screen;
    RecordBuffer& ring = binding.Recording();
    for (int i = 0; i < RecordBuffer::kEntries; ++i)
        ring.Append({i, 1, 1.0});
    EXPECT_TRUE(ring.Wrapped());
    EXPECT_EQ(ring.Count(), 0);
    const int last = RecordBuffer::kEntries - 1;
    EXPECT_EQ(ring.Newest().TimeStamp, last);
    ring.Append({last + 1, 1, 2.0});
    EXPECT_EQ(ring.At(0).TimeStamp, last + 1) << "the entry after the last overwrites entry 0";

    binding.StartItem("RPM", -1, 1);
    binding.StopItem("RPM", -1);
    EXPECT_EQ(ring.Newest().TimeStamp, last + 2);
    EXPECT_TRUE(IsGap(ring.Newest().Value));
    binding.StartItem("ECT", -1, 2);
    binding.MarkRecordingGap();
    EXPECT_EQ(ring.Newest().ItemIndex, 4);
    EXPECT_TRUE(IsGap(ring.Newest().Value));

    binding.ResetDataBuffers();
    EXPECT_TRUE(ring.Empty());
    EXPECT_EQ(binding.TimeBase(), 0);
}

TEST_F(Binding, OnlyTheServerInUseEndingIsALostLink) {
    Select(1);
    ScriptedServer* first = server;
    binding.SelectVehicle(3); // another kind: the first server is told to end
    binding.OnServerGone(first);
    EXPECT_TRUE(host.statuses.empty());
    binding.OnServerGone(server);
    EXPECT_EQ(host.statuses, (std::vector<int32_t>{8}));
}

TEST_F(Binding, FlashStatusNotesOfEitherServer) {
    binding.OnDamnIt("flashStatus=6");
    EXPECT_TRUE(binding.FlashStatusReceived());
    EXPECT_EQ(binding.FlashStatus(), 6);
    binding.OnDamnIt("something else");
    EXPECT_EQ(binding.FlashStatus(), 6);
    // A call may return before its notes: until one comes the controller counts as busy.
    binding.ForgetFlashStatus();
    EXPECT_FALSE(binding.FlashStatusReceived());
    EXPECT_EQ(binding.FlashStatus(), 1);
}

TEST_F(Binding, TheReflashDeviceIsReachedOverANewLinkAndLeftTheSameWay) {
    binding.SelectVehicle(1);
    calls.clear();
    binding.SwitchDevice(64);
    EXPECT_EQ(server->device, 64);
    EXPECT_EQ(calls, (std::vector<ServerCall>{{"InitComm", -1}, {"InitComm", 1}}));
    binding.SwitchDevice(64); // already served: the link is left alone
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(Binding, IdentificationNotesReachTheOpenScreen) {
    NamedScreen screen("frminfosys");
    host.screen = &screen;
    binding.OnDamnIt("ecuIdStatus=UpdateComplete");
    binding.OnDamnIt("flashStatus=2");
    EXPECT_EQ(screen.notes, (std::vector<std::string>{"ecuIdStatus=UpdateComplete"}));
}

} // namespace
} // namespace tolvar
