// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "simulated_controller.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eculink {

// The MSE 1.1 outboard controller behind the older server's stand-in: an idling engine that
// warms up after its start, and a throttle-sensor learn that command 201 starts. Time is
// given by the caller in milliseconds, so tests run it on their own clock.
class Mse11Controller final : public SimulatedController {
public:
    static constexpr int16_t kLearnCommand = 201;

    // Where each value sits, by the item tag it is read as.
    static const std::vector<StandInField>& Layout();
    // The controller's identification texts, read as items like the values: its name, part
    // number, serial number and check value. The serial carries the control byte and the
    // zero padding the controller stores with it.
    struct TextField {
        const char* name;
        int32_t address;
        std::string_view text;
    };
    static const std::vector<TextField>& IdentificationLayout();
    std::optional<std::string> TextAt(int32_t address) const override;

    // The older server names them crosswise: idHardware carries the software id (the
    // system's tag the tool checks), idSoftware the hardware part number after the
    // controller's name.
    std::string IdHardware() const override { return "MSE1.1"; }
    std::string IdSoftware() const override { return "MSE1.1 0261.S04.115"; }
    std::string IdCustomer() const override { return {}; }
    // The engine was (re)started: the warm-up begins again; a finished learn is kept.
    void Connect(int64_t nowMs) override;
    bool Command(int16_t command, int64_t nowMs) override;
    // An opened throttle leaves the learning window; closing it starts the delays again.
    void SetThrottleOpen(bool open, int64_t nowMs);
    bool ThrottleOpen() const { return throttleOpen_; }
    void ClearCodes() override { codesCleared_ = true; }

    std::optional<double> ValueAt(int32_t address, int64_t nowMs) const override;
    std::optional<double> ValueOf(const std::string& name, int64_t nowMs) const;
    // The stored codes as "code/" entries: the two the controller sets until its sensor is
    // learned.
    std::string StoredCodes() const;
    // The stored codes as current ones, stamped with the seconds since the server started.
    std::string FaultList(int64_t nowMs) const override;

private:
    double value(const std::string& name, int64_t nowMs) const;
    // Seconds since the engine started, and since the learning window last opened.
    double runSeconds(int64_t nowMs) const;
    std::optional<double> windowSeconds(int64_t nowMs) const;
    bool learned(int64_t nowMs) const;

    int64_t startMs_ = 0;
    std::optional<int64_t> commandMs_;
    std::optional<int64_t> throttleClosedMs_ = 0;
    bool throttleOpen_ = false;
    bool learnedForGood_ = false;
    bool codesCleared_ = false;
};

} // namespace eculink
