#pragma once

#include "comm_thread.h"
#include "family_engine.h"

#include <string>

namespace eculink {

// What the Weber and Kokusan engines share: the request loop's step (a pending clear, the
// watch-table scan or the client's command), the command handling (flash requests, the
// identification refresh, active tests) and their state. A family supplies its idle step,
// how it serves a watch item, and its identification.
class KwpFamily : public FamilyEngine {
public:
    void setFlashSteps(FlashSteps* steps) { flash_ = steps; }

    int16_t lastTest = 0;
    bool activeTestResult = false;
    bool gIdRefreshFailed = false;
    std::string stepNote;

protected:
    explicit KwpFamily(CommThread& thread) : t_(thread) {}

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

    CommThread& t_;
    FlashSteps* flash_ = nullptr;

private:
    void commandStep(const std::string& routine);
};

} // namespace eculink
