// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "binding/screen_services.h"
#include "diagnosis/chart_runner.h"
#include "items/item_model.h"
#include "texts/text_table.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace tolvar {

// Calls `fire` once after ms milliseconds (the screen's event loop; a test fires it itself).
using Timeout = std::function<void(int ms, std::function<void()> fire)>;

// The diagnosis screen's side of the control: the signal slots that start and stop the
// chart's live items, the code watch on the fault-list items, clearing the codes, and the
// answers to the control's questions.
class DiagnoseSession final : public DiagnosisHost {
public:
    // Slots are display ids 1..kSignalSlots; the code watch has an id apart from them.
    static constexpr int kSignalSlots = 8;
    static constexpr int16_t kWatchID = 99;
    // How long a clearing waits for the server's answer.
    static constexpr int kClearLimitMs = 2000;

    struct Services {
        ItemPolling& polling;
        ItemModel& model;
        const TextTable& texts;
        TroubleCodeService& codes;
        std::function<int32_t()> commStatus;
        UnitConversion convertUnits;
        Timeout timeout;
    };
    explicit DiagnoseSession(Services services);

    ChartRunner& Runner() { return runner_; }
    const std::array<std::string, kSignalSlots>& Slots() const { return slots_; }

    // DiagnosisHost
    bool RequestSignal(const std::string& name) override;
    void ReleaseSignal(const std::string& name) override;
    void WatchCode(const std::string& code, int32_t statusMask) override;
    void StopCodeWatch() override;
    void ClearCodes(std::function<void(bool cleared)> done) override;
    std::string TranslateText(const std::string& key) override;
    bool QueryConnected() override;
    int32_t QueryCommStatus() override;
    std::string ExpectedRange(const std::string& signal, double low, double high) override;

    // What the tool delivers while the screen is open.
    void GotData(const ShownValue& value, RequestItem& item);
    void GotFaultCodes(int position, const std::string& list);
    // The server's answer to a clearing; true when one was waited for.
    bool CodesCleared(bool success);
    // The screen goes: the chart stops and so does every item.
    void Stop();

private:
    void answerCodeWatch();

    Services services_;
    ChartRunner runner_;
    std::array<std::string, kSignalSlots> slots_;
    // The code watch: the code, the bits of the fault lists watched, their positions, and
    // those that have reported since the watch began.
    std::string selectedCode_;
    int32_t statusMask_ = 0;
    std::vector<int> watched_;
    std::vector<int> reported_;
    // The clearing waited for, and its number (a late timeout belongs to an older one).
    std::function<void(bool)> clearDone_;
    int clearRound_ = 0;
};

} // namespace tolvar
