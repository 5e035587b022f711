// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "kwp_family.h"

namespace eculink {

// The protocol engine of the Kokusan SDI controller: the Weber family's shape, with live
// data in tables counted from 0, a combined identification from five options, its own
// keep-alive and its own flash steps.
class KokusanFamily final : public KwpFamily {
public:
    KokusanFamily(const FamilyParts& parts, KwpCommands& kwp) : KwpFamily(parts, kwp) {}

    void startup() override;
    void requestLoop() override;
    void nextKokusanRequest();
    // The identification reply (service byte first) as the controller's id.
    void parseKokusanEcuId(const Bytes& reply);

private:
    void idleStep() override;
    void serveItem() override;
    Bytes identificationRequest() const override;
    void parseEcuId(const Bytes& reply) override { parseKokusanEcuId(reply); }
    void afterFlashCommand(int16_t command) override;

    Bytes askOption(uint8_t option);
    void tableRead(const WatchEntry& entry);
};

} // namespace eculink
