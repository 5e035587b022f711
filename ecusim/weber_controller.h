// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "controller.h"
#include "ecu_types.h"
#include "flash_memory.h"
#include "live_data_layout.h"

#include <array>
#include <optional>
#include <vector>

namespace ecusim {

// The Weber family (Weber-7A, Weber-11, Weber-M7) and the Delphi controller that shares
// its protocol: identification, live-data frames, memory reads, trouble codes, clearing,
// active tests and the keep-alive. A controller in boot mode runs its one-time
// programmable boot code and refuses everything but the identification.
class WeberController final : public Controller {
public:
    explicit WeberController(eculink::ecuDevices model, bool bootMode = false);

    uint8_t address() const override { return model_ == eculink::ecuWeber7A ? 0x7A : 0x11; }
    std::vector<Answer> answer(const Bytes& request, int64_t nowMs) override;
    void onSessionStart() override;
    Bytes flashMemory() const override { return flash_ ? flash_->cells() : Bytes{}; }
    std::vector<FaultRecord>* storedFaults() override { return &faults; }

    // Flash pages 80..87 of 64 KiB each, at addresses 800000..87FFFF (Weber-11, Weber-M7).
    static constexpr uint32_t kFlashBase = 0x800000;
    static constexpr uint32_t kPageSize = 0x10000;
    static constexpr uint32_t kFlashSize = 8 * kPageSize;
    static constexpr int kEraseMsPerPage = 150;
    static constexpr int kCrcBusyMs = 3000;

    std::vector<FaultRecord> faults;
    // After a clear, the first throttle blip that starts later sets the throttle-sensor
    // code again, so a trouble-code trigger can be seen firing in the demo.
    static constexpr int kBlipThrottlePct10 = 300;
    static constexpr int64_t kNewBlipAfterMs = 3000;
    ControllerValues own; // the freeze frame's code, matching the first current fault
    int lastActiveTest = 0;

    // The identification reply (service byte first), as the comm server will measure it.
    Bytes identification() const;
    // Frame data (without 61 and the identifier) as the model stores it.
    Bytes frame(int number, int64_t nowMs) const;
    uint8_t frameIdentifier(int number) const;

    bool bootMode() const { return bootMode_; }

private:
    FaultRecord throttleFault_{};
    std::optional<int64_t> clearedAtMs_;
    std::optional<std::vector<Answer>> answerProgramming(const Bytes& request, int64_t nowMs);
    bool bigEndian() const;
    Bytes readMemory(uint32_t address, int count, int64_t nowMs) const;

    eculink::ecuDevices model_;
    bool bootMode_;
    std::optional<FlashMemory> flash_;
    bool programmingSession_ = false;
    // The base-timing routine runs (until stopped or the next StartCommunication).
    bool baseTiming_ = false;
    bool unlocked_ = false;
    uint32_t seed_ = 0;
    int64_t eraseDoneMs_ = 0;
    uint32_t downloadAddress_ = 0;
    uint32_t downloadEnd_ = 0;
    bool segmentConfirmed_ = false;
    bool programmedThisSession_ = false;
    int64_t crcBusyUntilMs_ = 0;
    int64_t nowMs_ = 0;
};

} // namespace ecusim
