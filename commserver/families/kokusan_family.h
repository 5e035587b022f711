#pragma once

#include "comm_thread.h"
#include "family_engine.h"

#include <string>

namespace eculink {

// The protocol engine of the Kokusan SDI controller: the Weber family's shape, with live
// data in tables counted from 0, a combined identification from five options, its own
// keep-alive and its own flash steps.
class KokusanFamily final : public FamilyEngine {
public:
    explicit KokusanFamily(CommThread& thread) : t_(thread) {}

    void Startup() override;
    void RequestLoop() override;
    void NextKokusanRequest();
    // The identification reply (service byte first) as the controller's id.
    void ParseKokusanEcuId(const Bytes& reply);
    void setFlashSteps(FlashSteps* steps) { flash_ = steps; }

    int16_t lastTest = 0;
    bool activeTestResult = false;
    bool gIdRefreshFailed = false;
    std::string stepNote;

private:
    Bytes askOption(uint8_t option);
    void ScanStep();
    void IdleStep();
    void ServeItem();
    void TableRead(const WatchEntry& entry);
    void CommandStep();

    CommThread& t_;
    FlashSteps* flash_ = nullptr;
};

} // namespace eculink
