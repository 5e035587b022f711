// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "controller.h"
#include "flash_memory.h"
#include "weber_controller.h"

namespace ecusim {

// The Kokusan SDI controller: identification by option (1A 81..85), live data in tables
// counted from 0 (big-endian), trouble codes 18 00 with the state in bit 6, clearing with
// 14, active tests, and programming at 38400 baud with a 16-bit seed. An erased controller
// has no program: it answers 7F 1A 11 and 7F 21 11 until a verified image is in.
class KokusanController final : public Controller {
public:
    explicit KokusanController(bool erased = false);

    uint8_t address() const override { return 0x11; }
    std::vector<Answer> answer(const Bytes& request, int64_t nowMs) override;
    void onSessionStart() override;
    Bytes flashMemory() const override { return flash_.cells(); }
    std::vector<FaultRecord>* storedFaults() override { return &faults; }

    // 64 KiB of flash at 8000..17FFF.
    static constexpr uint32_t kFlashBase = 0x8000;
    static constexpr uint32_t kFlashSize = 0x10000;

    Bytes table(int number, int64_t nowMs) const;
    std::vector<FaultRecord> faults;
    ControllerValues own; // the freeze frame's code, matching the first current fault
    bool erased() const { return erased_; }
    // A refusal code for the next RequestDownload (81 low battery, 82 no programming enable).
    uint8_t refuseDownload = 0;

private:
    std::optional<std::vector<Answer>> answerProgramming(const Bytes& request, int64_t nowMs);

    bool erased_;
    FlashMemory flash_;
    bool unlocked_ = false;
    uint16_t seed_ = 0;
    bool downloading_ = false;
    uint32_t highestWritten_ = 0;
};

} // namespace ecusim
