// SPDX-License-Identifier: GPL-3.0-or-later
#include "ecu_enums.h"
#include "engine_procedures/tps_auto_learn.h"
#include "mse11_controller.h"
#include "texts/text_table.h"

#include <gtest/gtest.h>

#include <map>

namespace tolvar {
namespace {

// Records what the procedure asks for; ids of the started items by tag.
class PortLog final : public AutoLearnPort {
public:
    // The items currently started, tag to id; StopItem removes its entry, so only running items
    // stay.
    std::map<std::string, int16_t> started;
    // Every command sent, in order; the simulated test replays the list and clears it.
    std::vector<int16_t> commands;
    // The colour of the latest status shown.
    AutoLearnColour colour = AutoLearnColour::White;
    double rpm = 0;
    void StartItem(const std::string& tag, int16_t id) override { started[tag] = id; }
    void StopItem(const std::string& tag) override { started.erase(tag); }
    void SendCommand(int16_t command) override { commands.push_back(command); }
    void ShowStatus(const std::string&, AutoLearnColour shown) override { colour = shown; }
    void ShowLamps(const AutoLearnLamps&) override {}
    void ShowRpm(double value) override { rpm = value; }
};

// The condition items as the controller reports them with every condition met.
const std::vector<std::pair<int16_t, std::string>> kConditions = {
    {1, "AfterStrtFlg"},        {2, "STEFlag"},          {3, "ClosedLoop"}, {4, "LamWarmUp"},
    {5, "AutoLearnOutOfRange"}, {6, "DK1RPMRangeDelay"}, {7, "O2WakeDelay"}};
// With these values every condition counts as met: ClosedLoop at 1, every other flag at 0.
double metValue(const std::string& tag) {
    return tag == "ClosedLoop" ? 1 : 0;
}

// texts and port are declared before learn, so both exist when learn is built with references to
// them; false turns debug mode off.
struct Procedure {
    TextTable texts;
    PortLog port;
    TpsAutoLearn learn{texts, port, false};
    // Reports the conditions with ids up to upTo; 5 sends AfterStrtFlg through
    // AutoLearnOutOfRange.
    void ReportAll(int16_t upTo = 7) {
        for (const auto& [id, tag] : kConditions)
            if (id <= upTo)
                learn.GotData(id, tag, metValue(tag));
    }
    // Brings the procedure to a state through the controller's answers.
    void Reach(int state) {
        // Each answer moves one state. Start checks; a learned flag of 0 reads codes; no codes
        // starts monitoring; five conditions met start the delays; all seven start learning; all
        // seven again confirm. The function returns once the asked state is reached.
        learn.Start();
        if (state == AlChecking)
            return;
        learn.GotData(TpsAutoLearn::kLearnedId, "AutoLearnDone", 0);
        if (state == AlReadingCodes)
            return;
        learn.GotCodes("");
        if (state == AlMonitoringConditions)
            return;
        ReportAll(5);
        if (state == AlMonitoringDelays)
            return;
        ReportAll();
        if (state == AlLearning)
            return;
        ReportAll();
    }
};

TEST(TpsAutoLearnTest, ValuesMoveTheProcedureAsTheControllerReports) {
    struct Case {
        const char* what;
        int from;
        int16_t id;
        std::string tag;
        double value;
        int next;
        std::string status;
    };
    const std::vector<Case> cases = {
        {"already learned", AlChecking, 8, "AutoLearnDone", 1, AlAlreadyLearned,
         "*AutoLearnAlreadyDone*"},
        {"not learned reads the codes", AlChecking, 8, "AutoLearnDone", 0, AlReadingCodes,
         "*AL_MonitorSensors*"},
        {"a warm-up not done keeps watching", AlMonitoringConditions, 4, "LamWarmUp", 1,
         AlMonitoringConditions, "*AL_MonitorConditions*\n\n*AL_WarmUp*"},
        // The hint follows with the next value of the watched items.
        {"a failing condition while learning", AlLearning, 5, "AutoLearnOutOfRange", 1,
         AlMonitoringDelays, "*AL_InProgress*\n*AL_AllowIdle*"},
        {"id 8 outside its states is ignored", AlLearning, 8, "AutoLearnDone", 1, AlLearning,
         "*AL_InProgress*\n*AL_AllowIdle*"},
        {"confirming takes id 8 only", AlConfirming, 5, "AutoLearnOutOfRange", 1, AlConfirming,
         "*AL_InProgress*\n*AL_AllowIdle*"},
        {"completion", AlConfirming, 8, "AutoLearnDone", 1, AlConfirming, "*AL_Complete*"},
        {"not yet learned goes on learning", AlConfirming, 8, "AutoLearnDone", 0, AlLearning,
         "*AL_InProgress*\n*AL_AllowIdle*"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Procedure p;
        p.Reach(c.from);
        // Stops a case whose path through Reach no longer ends in its start state.
        ASSERT_EQ(p.learn.State(), c.from);
        p.learn.GotData(c.id, c.tag, c.value);
        EXPECT_EQ(p.learn.State(), c.next);
        EXPECT_EQ(p.learn.StatusText(), c.status);
    }
}

TEST(TpsAutoLearnTest, TheLearnStartsWithCommand201AndShowsItsLamps) {
    Procedure p;
    p.Reach(AlMonitoringConditions);
    EXPECT_EQ(p.port.commands, std::vector<int16_t>{TpsAutoLearn::kLearnCommand});
    EXPECT_EQ(p.port.started.at("AfterStrtFlg"), 1);
    EXPECT_EQ(p.port.started.count("ReadCurrent"), 0u);
    p.ReportAll(5);
    EXPECT_EQ(p.learn.State(), AlMonitoringDelays);
    EXPECT_EQ(p.port.started.at("O2WakeDelay"), 7);
    const AutoLearnLamps fiveLit{true, true, true, true, true, false};
    EXPECT_EQ(p.learn.Lamps(), fiveLit);
    p.learn.GotData(20, "RPM", 910);
    EXPECT_EQ(p.port.rpm, 910);
    // An item outside the table only marks its id as seen.
    p.learn.GotData(6, "SomethingElse", 5);
    // Each seen id sets bit id-1: ids 1 to 5 give 31, and id 6 adds 32.
    EXPECT_EQ(p.learn.SeenMask(), 31 | 32);
    EXPECT_EQ(p.learn.Lamps(), fiveLit);
}

TEST(TpsAutoLearnTest, OnlyCodesOtherThanTheLearnCodesStopTheProcedure) {
    struct Case {
        std::string matched;
        int next;
    };
    // The codes come slash-separated. The two learn codes alone leave monitoring on. Any other
    // code, even "102151E" which contains a learn code, stops it, so codes are matched whole.
    for (const Case& c : std::vector<Case>{{"02151E/02111E/", AlMonitoringConditions},
                                           {"02111E/", AlMonitoringConditions},
                                           {"02151E/0117/", AlCodesPresent},
                                           {"102151E/", AlCodesPresent}}) {
        SCOPED_TRACE(c.matched);
        Procedure p;
        p.Reach(AlReadingCodes);
        p.learn.GotCodes(c.matched);
        EXPECT_EQ(p.learn.State(), c.next);
        EXPECT_EQ(p.port.started.count("ReadCurrent"), 0u);
    }
}

TEST(TpsAutoLearnTest, ALostLinkParksTheLearnAndOnlyAReconnectionResumesIt) {
    Procedure p;
    p.Reach(AlLearning);
    // A repeated "connected" with nothing parked leaves the learn where it is.
    p.learn.CommStatus(eculink::ecuCommOK);
    EXPECT_EQ(p.learn.State(), AlLearning);
    // Losing the link falls back to checking and parks the learning state. Initializing shows the
    // idle hint, and only OK restores the parked state.
    p.learn.CommStatus(eculink::ecuNoCableOrPower);
    EXPECT_EQ(p.learn.State(), AlChecking);
    EXPECT_EQ(p.learn.StatusText(), "*AL_ConnectCableOrGivePower*");
    p.learn.CommStatus(eculink::ecuInitializing);
    EXPECT_EQ(p.learn.StatusText(), "*AL_AllowIdle*");
    p.learn.CommStatus(eculink::ecuCommOK);
    EXPECT_EQ(p.learn.State(), AlLearning);
    p.ReportAll();
    EXPECT_EQ(p.learn.State(), AlConfirming);
}

TEST(TpsAutoLearnDebugTest, TheSelectorReadsOneRawItemAtATimeInDebugModeOnly) {
    TextTable texts;
    PortLog port;
    TpsAutoLearn plain(texts, port, false);
    // Without debug mode the selection starts nothing.
    plain.SelectDebugItem(28613);
    EXPECT_EQ(port.started.count("F87D"), 0u);
    TpsAutoLearn debug(texts, port, true);
    debug.Start();
    // Each selection stops the previous raw item and starts the new one under kDebugId.
    debug.SelectDebugItem(28613);
    debug.SelectDebugItem(28614);
    EXPECT_EQ(port.started.count("F87D"), 0u) << "the one before is stopped";
    EXPECT_EQ(port.started.at("F87E"), TpsAutoLearn::kDebugId);
    debug.GotData(TpsAutoLearn::kDebugId, "F87E", 7);
    EXPECT_EQ(debug.State(), AlChecking) << "the raw item moves nothing";
    EXPECT_EQ(debug.DebugLog().front(), "Step #0");
}

// The whole learn against the simulated controller, on its own clock: the conditions come
// true one by one, the throttle opened once sends the learn back, and the learn completes.
TEST(TpsAutoLearnTest, TheSimulatedControllerLearnsItsSensor) {
    Procedure p;
    eculink::Mse11Controller ecu;
    int64_t now = 0;
    ecu.Connect(now);
    p.learn.Start();
    bool throttleOpened = false;
    bool wentBack = false;
    // Ten simulated minutes at most, in steps of 250 ms, ending early once the status reads
    // complete.
    for (; now < 10 * 60 * 1000 && p.learn.StatusText() != "*AL_Complete*"; now += 250) {
        for (const auto& [tag, id] : p.port.started) {
            // GotCodes stops ReadCurrent, erasing the map entry being iterated, so the loop breaks
            // right after it.
            if (tag == "ReadCurrent") {
                p.learn.GotCodes(ecu.StoredCodes());
                break;
            }
            // Only values the controller has at this time are passed on.
            if (const auto value = ecu.ValueOf(tag, now))
                p.learn.GotData(id, tag, *value);
        }
        // Commands reach the controller in the order sent and are then cleared, so each is sent
        // once.
        for (int16_t command : p.port.commands)
            ecu.Command(command, now);
        p.port.commands.clear();
        // The throttle is opened the first time learning is reached and closed as soon as the
        // state falls back to the delays; wentBack records that fallback.
        if (p.learn.State() == AlLearning && !throttleOpened) {
            ecu.SetThrottleOpen(true, now);
            throttleOpened = true;
        } else if (throttleOpened && p.learn.State() == AlMonitoringDelays) {
            wentBack = true;
            ecu.SetThrottleOpen(false, now);
        }
    }
    EXPECT_TRUE(wentBack);
    EXPECT_EQ(p.learn.StatusText(), "*AL_Complete*");
    EXPECT_EQ(p.port.colour, AutoLearnColour::Green);
    EXPECT_GT(now, 60 * 1000) << "the flags move over a minute or more";
}

} // namespace
} // namespace tolvar
