#include "family_steps.h"

#include "cls_ecu2000.h"
#include "fault_codes.h"
#include "kwp_ids.h"

#include <cstdio>

namespace eculink {

using namespace kwp;

std::optional<Exchange> WakeForStartup(CommThread& t, KwpCommands& kwp, bool& running,
                                       const std::string& family, const std::string& fastInitNote) {
    InitKwpCommands(kwp, t.ecuDevice);
    if (t.connectionIsBad()) {
        t.tmrWatchDog->setInterval(200);
        t.tmrWatchDog->setEnabled(true);
        t.logIt("** ConnectionIsBad in Startup" + family + "!");
        return std::nullopt;
    }
    t.tmrWatchDog->setInterval(2000);
    t.presetTimingParams();
    t.logIt("&& Shutting down g" + family + "Running flag In Startup" + family +
            ", prepatory to a Restart..., was: " + VbBool(running));
    running = false;
    t.waitFor(500);
    t.lastEcuStatus = ecuCommOK;
    t.logIt(fastInitNote);
    t.doFastInit();
    return t.isoSendCommand(kwp.StartCommunication);
}

bool ReportStartup(CommThread& t, const Exchange& last, bool bootCode) {
    t.lastEcuStatus = ecuNoComm;
    if (last.timedOut) {
        t.checkClientGone();
        return false;
    }
    if (bootCode)
        t.statusNotify(ecuFinished);
    else if (t.wide.ECU_IdInfo[0] == "Unknown?")
        t.statusNotify(ecuWrongECU);
    else
        t.statusNotify(ecuCommOK);
    return true;
}

void RunRequestLoop(CommThread& t, bool& running, const std::string& name,
                    const std::function<void()>& step) {
    running = true;
    t.logIt("++ Entering " + name + ", runs @fullSpeed until shutDown @" +
            std::to_string(t.clock().tickMs() / 1000));
    while (!t.clientGone() && running) {
        step();
        // Client calls and timer ticks run here; the waits of the exchanges are event
        // driven, so no fixed pause is added between steps.
        t.clock().processPending();
    }
    t.logIt("-- Exiting " + name + ", runStatus=" + VbBool(running) + " @" +
            std::to_string(t.clock().tickMs() / 1000));
}

void RunScanStep(CommThread& t, std::string& note, const std::function<void()>& idle,
                 const std::function<void()>& serve) {
    note = "scanning watchTable";
    for (;;) {
        t.nextWatchItem();
        if (t.watchTable.watchIndex == 0) {
            idle();
            return;
        }
        if (t.watchTable.isDue()) {
            note = "pulling watchTable info at " + std::to_string(t.watchTable.watchIndex);
            t.watchTable.nothingPolled = false;
            serve();
            return;
        }
    }
}

bool RunClearStep(CommThread& t, const KwpCommands& kwp, std::string& note) {
    note = "about to clear faults";
    t.watchTable.nothingPolled = false;
    t.clearPending = false;
    t.waitFor(5);
    const Exchange cleared = t.isoSendCommand(kwp.ClearTroubleCodes);
    const bool success = cleared.positive();
    if (cleared.replied())
        t.statusNotify(ecuCommOK);
    t.objBoschECU->RaiseFaultsCleared(success);
    return success;
}

void ServeTroubleCodes(CommThread& t, const KwpCommands& kwp) {
    t.waitFor(5);
    const Exchange codes = t.isoSendCommand(kwp.ReadTroubleCodes);
    if (!codes.positive())
        return;
    t.statusNotify(ecuCommOK);
    bool mismatch = false;
    const std::string text = ExtractWeberFaults(t.ecuDevice, codes.reply, mismatch);
    if (mismatch)
        t.msgBoxDebug("** WeberFaultExtractor: TC count=" + std::to_string(codes.byte(1)) +
                          " <> actual data: " + HexDump(codes.reply),
                      " Error in CommServer");
    t.objBoschECU->RaiseNewFaults(text);
    t.activitySeen = true;
    t.logIt("@@ Sending TCs to Client: " + text);
}

void RunIdentificationRefresh(CommThread& t, const Bytes& request, bool& refreshFailed,
                              const std::function<void(const Bytes&)>& parse) {
    t.commandRequested = 0;
    const Exchange id = t.isoSendCommand(request);
    if (id.timedOut) {
        t.objBoschECU->TellClient("ecuIdStatus=UpdateFailed");
        refreshFailed = true;
        return;
    }
    t.activitySeen = true;
    parse(id.reply);
    if (refreshFailed) {
        refreshFailed = false;
        t.lastEcuStatus = ecuNoComm;
        t.statusNotify(ecuCommOK);
    }
    t.objBoschECU->TellClient("ecuIdStatus=UpdateComplete");
}

void DirectMemoryRead(CommThread& t, const WatchEntry& entry, bool mostSignificantFirst,
                      const std::string& routine) {
    const uint32_t address = static_cast<uint32_t>(-static_cast<int64_t>(entry.addr));
    const int n = std::abs(static_cast<int>(entry.size)) & 0xFF;
    if (n == 0 || n >= 64) {
        t.msgBoxDebug("Improper dataSize requested in " + routine + " = " + std::to_string(n) +
                          " @" + HexNumber(address),
                      " Error in CommServer");
        return;
    }
    t.waitFor(5);
    Bytes request{static_cast<char>(kReadMemoryByAddress),
                  static_cast<char>((address >> 16) & 0xFF),
                  static_cast<char>((address >> 8) & 0xFF), static_cast<char>(address & 0xFF),
                  static_cast<char>(n)};
    const Exchange read = t.isoSendCommand(request);
    if (!read.positive())
        return;
    const Bytes data = read.reply.substr(1);
    const int32_t value = BytesToLong(data, mostSignificantFirst);
    t.activitySeen = true;
    t.logIt("@@ Sending RMA data to Client: " + HexDump(data) + " at " + HexNumber(address) +
            " = " + std::to_string(value));
    t.statusNotify(ecuCommOK);
    if (n < 5)
        t.objBoschECU->PacketNotify(value);
    else
        t.objBoschECU->PacketNotify(data);
}

void RunActiveTestCommand(CommThread& t, int16_t command, int16_t& lastTest, bool& result,
                          std::string& note) {
    Exchange test;
    if (command == -1) {
        test = t.isoSendCommand(
            MakeBytes({kInputOutputControl, lastTest, kStopTest[0], kStopTest[1]}));
    } else if (command >= 128 && command <= 167) {
        test = t.isoSendCommand(
            MakeBytes({kInputOutputControl, command, kStartTest[0], kStartTest[1]}));
        lastTest = command;
    }
    note = "about to check left byte of reply for $70";
    result = test.replied() && test.byte(0) == PositiveReply(kInputOutputControl);
    t.logIt("@@ Sending Client, activeTestResult: " + VbBool(result) +
            ", From: " + HexDump(test.reply) + "; TO=" + VbBool(test.timedOut));
    t.objBoschECU->RaiseCommandComplete(result);
    t.commandRequested = 0;
}

void RunFlashCommand(CommThread& t, int16_t command, FlashSteps* flash, const std::string& loop) {
    if (command == 104)
        t.commandRequested = 0;
    if (flash && command != 100 && command != 105)
        flash->run(command);
    t.logIt("-- " + loop + " complete. CmdRequested=" + std::to_string(t.commandRequested) +
            "; cmdStarted=" + std::to_string(command));
    if (t.commandRequested == command) {
        t.commandRequested = 100;
        if (command == 100)
            t.waitFor(50);
    }
}

} // namespace eculink
