// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tolvar {

class TextTable;

// The steps of the TPS auto-learn.
enum AutoLearnState : int {
    AlChecking = 0,
    AlReadingCodes = 1,
    AlCodesPresent = 2,
    AlMonitoringConditions = 3,
    AlMonitoringDelays = 4,
    AlLearning = 5,
    AlConfirming = 6,
    AlBlank = 98,
    AlAlreadyLearned = 99,
};

enum class AutoLearnColour { White, Yellow, Red, Green };

// The six lamps, lit in the order the screen shows them.
struct AutoLearnLamps {
    bool warmUp = false;
    bool afterStart = false;
    bool lambdaReady = false;
    bool closedLoop = false;
    bool tpsRpm = false;
    bool delays = false;
    bool operator==(const AutoLearnLamps&) const = default;
};

// What the procedure asks of the screen and the binding.
class AutoLearnPort {
public:
    virtual ~AutoLearnPort() = default;
    virtual void StartItem(const std::string& tag, int16_t id) = 0;
    virtual void StopItem(const std::string& tag) = 0;
    virtual void SendCommand(int16_t command) = 0;
    virtual void ShowStatus(const std::string& text, AutoLearnColour colour) = 0;
    virtual void ShowLamps(const AutoLearnLamps& lamps) = 0;
    virtual void ShowRpm(double value) = 0;
    // The debug log changed (debug mode only); the screen keeps it on disk.
    virtual void DebugLogChanged(const std::vector<std::string>&) {}
    // The raw item chosen in debug mode, by its tag, and its values.
    virtual void ShowDebugItem(const std::string&) {}
    virtual void ShowDebugValue(double) {}
};

// The TPS auto-learn of the MSE 1.1 controller: checks for stored codes, commands the
// learn, watches the controller's condition flags and reports completion. No widgets: the
// screen forwards values, fault lists and link changes and shows what the port is told.
class TpsAutoLearn {
public:
    static constexpr int16_t kLearnCommand = 201;
    static constexpr int16_t kRpmId = 20;
    static constexpr int16_t kLearnedId = 8;
    // The debug selector's range: a position + 35000, in hexadecimal, is a raw item's tag.
    static constexpr int kFirstDebugPosition = 28613;
    static constexpr int kLastDebugPosition = 28619;
    static constexpr int16_t kDebugId = 30;

    TpsAutoLearn(const TextTable& texts, AutoLearnPort& port, bool debug);

    // Opens the procedure: RPM meter item, then state 0.
    void Start();
    // A value of a started item, by the display id it was started under.
    void GotData(int16_t id, const std::string& tag, double value);
    // The codes the controller stores, as MatchCodeTags found them ("code/code/").
    void GotCodes(const std::string& matchedCodes);
    void CommStatus(int32_t status);
    // Debug mode: reads the raw item of a selector position instead of the one before.
    void SelectDebugItem(int position);

    int State() const { return state_; }
    int SeenMask() const { return seenMask_; }
    const AutoLearnLamps& Lamps() const { return lamps_; }
    const std::string& StatusText() const { return status_; }
    const std::vector<std::string>& DebugLog() const { return log_; }
    void ClearDebugLog() { log_.clear(); }

    // The codes the controller keeps while it learns: they never stop the procedure.
    static std::string WithoutLearnCodes(const std::string& matchedCodes);

private:
    struct Flags {
        bool afterStart = false;
        bool lambdaReady = false;
        bool closedLoop = false;
        bool warmUp = false;
        bool tpsRpmOk = false;
        bool rangeDelayDone = false;
        bool o2DelayDone = false;
        bool learned = false;
        bool FiveConditions() const {
            return afterStart && lambdaReady && closedLoop && warmUp && tpsRpmOk;
        }
        bool DelaysDone() const { return rangeDelayDone && o2DelayDone; }
    };

    void enter(int state);
    void updateFlag(const std::string& tag, double value);
    void showLamps();
    void showConditionHint();
    void transition(int16_t id);
    void status(const std::string& text, AutoLearnColour colour = AutoLearnColour::White);
    void debugLine(const std::string& line);

    const TextTable& texts_;
    AutoLearnPort& port_;
    bool debug_;
    int state_ = AlChecking;
    int savedState_ = 0;
    int seenMask_ = 0;
    Flags flags_;
    AutoLearnLamps lamps_;
    std::string status_;
    std::vector<std::string> log_;
    std::string debugTag_;
};

} // namespace tolvar
