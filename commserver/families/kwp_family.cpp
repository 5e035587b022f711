// SPDX-License-Identifier: GPL-3.0-or-later
#include "kwp_family.h"

#include "family_steps.h"

namespace eculink {

void KwpFamily::loadRequests() {
    InitKwpCommands(kwp_, parts_.session.device);
}

// Each step takes one path in priority order: a pending trouble-code clear comes first. With no
// client command (0), a scan step runs and ends either in the family's idle step or in serving the
// due watch item. Any other command goes to commandStep.
void KwpFamily::nextRequest(const std::string& routine) {
    stepNote = "just entered";
    parts_.link.logIt("++ Entering " + routine +
                      ", with commandRequested=" + std::to_string(parts_.requests.command));
    parts_.link.checkClientGone();
    if (parts_.requests.clearPending)
        clearStep();
    else if (parts_.requests.command == 0)
        RunScanStep(
            parts_, stepNote, [this] { idleStep(); }, [this] { serveItem(); });
    else
        commandStep(routine);
}

void KwpFamily::clearStep() {
    RunClearStep(parts_, kwp_, stepNote);
}

void KwpFamily::commandStep(const std::string& routine) {
    const int16_t command = parts_.requests.command;
    parts_.watch.nothingPolled = false;
    stepNote = "about to do cmdRequested=" + std::to_string(command) +
               "; lastReq=" + std::to_string(lastTest);
    // Commands 100 to 106 are flash requests, handed to the flash steps and then to the family's
    // hook; 301 refreshes the identification; every other number is treated as an active test.
    if (command >= 100 && command <= 106) {
        RunFlashCommand(parts_, command, flash_, routine);
        afterFlashCommand(command);
        return;
    }
    if (command == 301) {
        RunIdentificationRefresh(parts_, identificationRequest(), gIdRefreshFailed,
                                 [this](const Bytes& reply) { parseEcuId(reply); });
        return;
    }
    RunActiveTestCommand(parts_, command, lastTest, activeTestResult, stepNote);
}

} // namespace eculink
