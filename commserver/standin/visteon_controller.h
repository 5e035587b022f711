// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "simulated_controller.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace eculink {

// The Visteon generator controller behind the older server's stand-in: a generator running
// at its rated speed, a current over-temperature code with the freeze frame the controller
// stored when it set it, and a historic low-voltage code. Clearing the codes takes the
// freeze frame with them.
class VisteonController final : public SimulatedController {
public:
    // Where each value sits, by the name the item data reads it as.
    static const std::vector<StandInField>& Layout();

    std::string IdHardware() const override { return "Visteon Controller"; }
    std::string IdSoftware() const override { return "PVM-100 (10 04 00 23)"; }
    std::string IdCustomer() const override { return "Ravine Motorcycle"; }
    void Connect(int64_t nowMs) override { startMs_ = nowMs; }
    // The controller takes no commands.
    bool Command(int16_t, int64_t) override { return false; }
    std::optional<double> ValueAt(int32_t address, int64_t nowMs) const override;
    // Each stored code with the engine hours when it was set and how often it was.
    std::string FaultList(int64_t nowMs) const override;
    void ClearCodes() override { cleared_ = true; }

private:
    std::optional<double> value(const std::string& name, int64_t nowMs) const;

    int64_t startMs_ = 0;
    bool cleared_ = false;
};

} // namespace eculink
