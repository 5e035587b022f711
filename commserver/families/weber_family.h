#pragma once

#include "comm_thread.h"
#include "family_engine.h"

#include <string>

namespace eculink {

// The protocol engine of the Weber family (Weber-7A, Weber-11, Weber-M7) and the Delphi
// controller: start-up, identification, and the request loop that clears trouble codes,
// polls the watch table through a per-scan frame cache, reads memory, keeps the link
// alive, runs active tests and identification refreshes, and hands flash requests on.
class WeberFamily final : public FamilyEngine {
public:
    explicit WeberFamily(CommThread& thread) : t_(thread) {}

    void Startup() override;
    void RequestLoop() override;
    void NextWeberRequest();
    // The identification reply (service byte first) as the controller's id.
    void ParseWeberEcuId(const Bytes& reply);
    void setFlashSteps(FlashSteps* steps) { flash_ = steps; }

    int16_t lastTest = 0;
    bool activeTestResult = false;
    bool gIdRefreshFailed = false;
    std::string stepNote;

private:
    bool bigEndian() const;
    void ClearStep();
    void ScanStep();
    void IdleStep();
    void ServeItem();
    void FrameRead(const WatchEntry& entry);
    void CommandStep();
    void setId(const std::string& hardware, const std::string& software,
               const std::string& customer);

    CommThread& t_;
    FlashSteps* flash_ = nullptr;
};

} // namespace eculink
