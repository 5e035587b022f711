// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine_procedures/tps_auto_learn.h"
#include "windows/screen_window.h"

#include <array>

class QLabel;
class QPushButton;

namespace tolvar {

class ScreenContext;
class TextMeter;

// TPS auto-learn of the MSE 1.1: the engine speed, six condition lamps and what the
// technician is to do, while the controller learns its throttle sensor.
class TpsAutoLearnScreen final : public ScreenWindow, private AutoLearnPort {
public:
    // Builds the widgets and the procedure, then starts the procedure; the context must outlive
    // the screen, because context_ holds a reference to it.
    explicit TpsAutoLearnScreen(ScreenContext& context);

    void GotData(const ShownValue& value, RequestItem& item, int32_t rel) override;
    void GotFaultCodes(int position, const std::string& list) override;
    void CommStatus(int32_t status) override;
    void Unloading() override;

    // The accessors expose the procedure and the main widgets read-only, without changing
    // anything.
    const TpsAutoLearn& Procedure() const { return learn_; }
    QLabel* StatusBox() const { return status_; }
    // at() throws std::out_of_range for any index above 5.
    QLabel* Lamp(std::size_t index) const { return lamps_.at(index); }
    TextMeter* RpmMeter() const { return rpm_; }

private:
    void StartItem(const std::string& tag, int16_t id) override;
    void StopItem(const std::string& tag) override;
    void SendCommand(int16_t command) override;
    void ShowStatus(const std::string& text, AutoLearnColour colour) override;
    void ShowLamps(const AutoLearnLamps& lamps) override;
    void ShowRpm(double value) override;
    void DebugLogChanged(const std::vector<std::string>& lines) override;
    void ShowDebugItem(const std::string& tag) override;
    void ShowDebugValue(double value) override;
    // Shared by the Force Log button and DebugLogChanged; both overwrite the same log file.
    void writeLog(const std::vector<std::string>& lines);

    ScreenContext& context_;
    // Declared before the widget pointers, so it is constructed first and must not need them until
    // Start().
    TpsAutoLearn learn_;
    TextMeter* rpm_;
    // Zero-initialised, then filled in kLamps order by the constructor.
    std::array<QLabel*, 6> lamps_{};
    QLabel* status_;
    QPushButton* forceLog_;
    QLabel* debugTag_;
    QLabel* debugValue_;
};

} // namespace tolvar
