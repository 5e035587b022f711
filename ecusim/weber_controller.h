#pragma once

#include "controller.h"
#include "ecu_types.h"

#include <array>
#include <vector>

namespace ecusim {

// A three-byte trouble-code record as the Weber family stores it: two code bytes and a
// status byte whose bits tell current or historic.
struct FaultRecord {
    uint8_t b1, b2, status;
};

// The Weber family (Weber-7A, Weber-11, Weber-M7) and the Delphi controller that shares
// its protocol: identification, live-data frames, memory reads, trouble codes, clearing,
// active tests and the keep-alive. A controller in boot mode runs its one-time
// programmable boot code and refuses everything but the identification.
class WeberController final : public Controller {
public:
    explicit WeberController(eculink::ecuDevices model, bool bootMode = false);

    uint8_t address() const override { return model_ == eculink::ecuWeber7A ? 0x7A : 0x11; }
    std::vector<Answer> answer(const Bytes& request, int64_t nowMs) override;

    std::vector<FaultRecord> faults;
    int lastActiveTest = 0;

    // The identification reply (service byte first), as the comm server will measure it.
    Bytes identification() const;
    // Frame data (without 61 and the identifier) as the model stores it.
    Bytes frame(int number, int64_t nowMs) const;
    uint8_t frameIdentifier(int number) const;

private:
    bool bigEndian() const;
    Bytes readMemory(uint32_t address, int count, int64_t nowMs) const;

    eculink::ecuDevices model_;
    bool bootMode_;
};

} // namespace ecusim
