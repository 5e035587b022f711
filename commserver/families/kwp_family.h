// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "family_engine.h"
#include "family_parts.h"
#include "kwp_commands.h"

#include <string>

namespace eculink {

// What the Weber and Kokusan engines share: the request loop's step (a pending clear, the
// watch-table scan or the client's command), the command handling (flash requests, the
// identification refresh, active tests) and their state. A family supplies its idle step,
// how it serves a watch item, and its identification.
class KwpFamily : public FamilyEngine {
public:
    void setFlashSteps(FlashSteps* steps) { flash_ = steps; }
    void loadRequests() override;
    uint8_t targetAddress() const override { return kwp_.targetAddress; }

    int16_t lastTest = 0;
    bool activeTestResult = false;
    bool gIdRefreshFailed = false;
    std::string stepNote;

protected:
    KwpFamily(const FamilyParts& parts, KwpCommands& kwp) : parts_(parts), kwp_(kwp) {}

    // One step of the request loop; routine names it in the log.
    void nextRequest(const std::string& routine);

    virtual void clearStep();
    // The keep-alive when a whole scan found nothing due.
    virtual void idleStep() = 0;
    // Serves the due watch item.
    virtual void serveItem() = 0;
    virtual Bytes identificationRequest() const = 0;
    // The identification reply (service byte first) as the controller's id.
    virtual void parseEcuId(const Bytes& reply) = 0;
    // After a flash request has run.
    virtual void afterFlashCommand(int16_t) {}

    FamilyParts parts_;
    // The requests of the selected device, shared by the families.
    KwpCommands& kwp_;
    FlashSteps* flash_ = nullptr;

private:
    void commandStep(const std::string& routine);
};

} // namespace eculink
