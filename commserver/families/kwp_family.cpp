#include "kwp_family.h"

#include "family_steps.h"

namespace eculink {

void KwpFamily::loadRequests() {
    InitKwpCommands(kwp_, t_.ecuDevice);
}

void KwpFamily::nextRequest(const std::string& routine) {
    stepNote = "just entered";
    t_.logIt("++ Entering " + routine +
             ", with commandRequested=" + std::to_string(t_.commandRequested));
    t_.checkClientGone();
    if (t_.clearPending)
        clearStep();
    else if (t_.commandRequested == 0)
        RunScanStep(
            t_, stepNote, [this] { idleStep(); }, [this] { serveItem(); });
    else
        commandStep(routine);
}

void KwpFamily::clearStep() {
    RunClearStep(t_, kwp_, stepNote);
}

void KwpFamily::commandStep(const std::string& routine) {
    const int16_t command = t_.commandRequested;
    t_.watchTable.nothingPolled = false;
    stepNote = "about to do cmdRequested=" + std::to_string(command) +
               "; lastReq=" + std::to_string(lastTest);
    if (command >= 100 && command <= 106) {
        RunFlashCommand(t_, command, flash_, routine);
        afterFlashCommand(command);
        return;
    }
    if (command == 301) {
        RunIdentificationRefresh(t_, identificationRequest(), gIdRefreshFailed,
                                 [this](const Bytes& reply) { parseEcuId(reply); });
        return;
    }
    RunActiveTestCommand(t_, command, lastTest, activeTestResult, stepNote);
}

} // namespace eculink
