// SPDX-License-Identifier: GPL-3.0-or-later
#include "family_steps.h"

#include "cls_ecu2000.h"
#include "fault_codes.h"
#include "kwp_ids.h"

#include <cstdio>
#include <utility>

namespace eculink {

using namespace kwp;

namespace {

// How long a request loop is given to let go of the line before the wake-up.
constexpr int kLoopShutdownMs = 500;

} // namespace

// On a bad connection it returns nothing and leaves the run flag alone, but it arms the watchdog
// every 200 ms for the retry. Otherwise it returns StartCommunication's exchange even when that
// timed out, so the caller must test timedOut itself.
std::optional<Exchange> WakeForStartup(const FamilyParts& parts, KwpCommands& kwp, bool& running,
                                       const std::string& family, const std::string& fastInitNote) {
    // The device's requests are set up before the connection test, so kwp matches the device even
    // when start-up gives up at once.
    InitKwpCommands(kwp, parts.session.device);
    if (parts.link.connectionIsBad()) {
        parts.watchdog.setInterval(200);
        parts.watchdog.setEnabled(true);
        parts.link.logIt("** ConnectionIsBad in Startup" + family + "!");
        return std::nullopt;
    }
    // The watchdog interval goes back to 2000 ms here but is not enabled. The Kokusan start-up
    // enables it at the end.
    parts.watchdog.setInterval(2000);
    parts.link.presetTimingParams();
    parts.link.logIt("&& Shutting down g" + family + "Running flag In Startup" + family +
                     ", prepatory to a Restart..., was: " + VbBool(running));
    // Clearing the flag makes RunRequestLoop's while test fail at its next check, so a running
    // loop ends after its current step.
    running = false;
    // A restart from inside a request loop lets the exchange it broke off drain from the line;
    // with no loop running the line is free at once.
    if (parts.server.requestLoopActive)
        parts.link.waitFor(kLoopShutdownMs);
    parts.session.lastStatus = ecuCommOK;
    parts.link.logIt(fastInitNote);
    parts.link.doFastInit();
    return parts.link.isoSendCommand(kwp.StartCommunication);
}

// lastStatus becomes ecuNoComm on every path before anything else. A timed-out last exchange only
// triggers the client check and returns false. Otherwise boot code wins over the "Unknown?"
// marker, which wins over CommOK. For example, Kokusan passes bootCode true when the id reads
// "EC8-Unkn".
bool ReportStartup(const FamilyParts& parts, const Exchange& last, bool bootCode) {
    parts.session.lastStatus = ecuNoComm;
    if (last.timedOut) {
        parts.link.checkClientGone();
        return false;
    }
    if (bootCode)
        parts.link.statusNotify(ecuFinished);
    else if (parts.server.ECU_IdInfo[0] == "Unknown?")
        parts.link.statusNotify(ecuWrongECU);
    else
        parts.link.statusNotify(ecuCommOK);
    return true;
}

void RunRequestLoop(const FamilyParts& parts, bool& running, const std::string& name,
                    const std::function<void()>& step) {
    running = true;
    // The earlier value of requestLoopActive is saved, and it is restored at the end rather than
    // cleared. A loop started from inside another loop's step then hands the outer loop its own
    // setting back.
    const bool outerLoop = std::exchange(parts.server.requestLoopActive, true);
    parts.link.logIt("++ Entering " + name + ", runs @fullSpeed until shutDown @" +
                     std::to_string(parts.link.clock().tickMs() / 1000));
    while (!parts.link.clientGone() && running) {
        step();
        // Client calls and timer ticks run here; the waits of the exchanges are event
        // driven, so no fixed pause is added between steps.
        parts.link.clock().processPending();
    }
    parts.link.logIt("-- Exiting " + name + ", runStatus=" + VbBool(running) + " @" +
                     std::to_string(parts.link.clock().tickMs() / 1000));
    parts.server.requestLoopActive = outerLoop;
}

// The loop goes through the watch table, skipping entries that are not due within the same call.
// It stops at the first due entry, which is served, or when the index comes back to 0, which
// counts as a finished scan and runs idle. One step can therefore pass many entries.
void RunScanStep(const FamilyParts& parts, std::string& note, const std::function<void()>& idle,
                 const std::function<void()>& serve) {
    note = "scanning watchTable";
    for (;;) {
        parts.link.nextWatchItem();
        if (parts.watch.watchIndex == 0) {
            idle();
            return;
        }
        if (parts.watch.isDue()) {
            note = "pulling watchTable info at " + std::to_string(parts.watch.watchIndex);
            parts.watch.nothingPolled = false;
            serve();
            return;
        }
    }
}

bool RunClearStep(const FamilyParts& parts, const KwpCommands& kwp, std::string& note) {
    note = "about to clear faults";
    parts.watch.nothingPolled = false;
    // The pending flag is cleared whether or not the clear succeeds, so a failed clear is not
    // resent on its own. The client learns the outcome from FaultsCleared.
    parts.requests.clearPending = false;
    parts.link.pauseBeforeRequest(5);
    const Exchange cleared = parts.link.isoSendCommand(kwp.ClearTroubleCodes);
    const bool success = cleared.positive();
    // Any reply, even a negative one, shows the line is alive, so CommOK goes out on replied()
    // while success needs positive().
    if (cleared.replied())
        parts.link.statusNotify(ecuCommOK);
    parts.link.client().RaiseFaultsCleared(success);
    return success;
}

// A negative reply or no reply sends nothing to the client. For example, if byte 1 announces 3
// codes but only 2 whole records follow, the debug box shows the count and the dump, and the 2
// decoded codes are still raised.
void ServeTroubleCodes(const FamilyParts& parts, const KwpCommands& kwp) {
    parts.link.pauseBeforeRequest(5);
    const Exchange codes = parts.link.isoSendCommand(kwp.ReadTroubleCodes);
    if (!codes.positive())
        return;
    parts.link.statusNotify(ecuCommOK);
    bool mismatch = false;
    const std::string text = ExtractWeberFaults(parts.session.device, codes.reply, mismatch);
    if (mismatch)
        parts.link.msgBoxDebug("** WeberFaultExtractor: TC count=" + std::to_string(codes.byte(1)) +
                                   " <> actual data: " + HexDump(codes.reply),
                               " Error in CommServer");
    parts.link.client().RaiseNewFaults(text);
    parts.session.activitySeen = true;
    parts.link.logIt("@@ Sending TCs to Client: " + text);
}

void RunIdentificationRefresh(const FamilyParts& parts, const Bytes& request, bool& refreshFailed,
                              const std::function<void(const Bytes&)>& parse) {
    // The command is consumed before the exchange, so a timed-out refresh is not repeated on the
    // next step.
    parts.requests.command = 0;
    const Exchange id = parts.link.isoSendCommand(request);
    // Only a time-out counts as failure, so a negative reply is still handed to parse. After a
    // failure, the next refresh that gets a reply sets lastStatus to ecuNoComm and then notifies
    // ecuCommOK.
    if (id.timedOut) {
        parts.link.client().TellClient("ecuIdStatus=UpdateFailed");
        refreshFailed = true;
        return;
    }
    parts.session.activitySeen = true;
    parse(id.reply);
    if (refreshFailed) {
        refreshFailed = false;
        parts.session.lastStatus = ecuNoComm;
        parts.link.statusNotify(ecuCommOK);
    }
    parts.link.client().TellClient("ecuIdStatus=UpdateComplete");
}

void DirectMemoryRead(const FamilyParts& parts, const WatchEntry& entry, bool mostSignificantFirst,
                      const std::string& routine) {
    // Direct reads are watch entries with a negative addr, and the address is its negation, for
    // example addr -0x012345 reads at 0x012345. The count is the low byte of |size| and must be
    // 1..63.
    const uint32_t address = static_cast<uint32_t>(-static_cast<int64_t>(entry.addr));
    const int n = std::abs(static_cast<int>(entry.size)) & 0xFF;
    if (n == 0 || n >= 64) {
        parts.link.msgBoxDebug("Improper dataSize requested in " + routine + " = " +
                                   std::to_string(n) + " @" + HexNumber(address),
                               " Error in CommServer");
        return;
    }
    parts.link.pauseBeforeRequest(5);
    // Only bits 16..23, 8..15 and 0..7 of the address go out, followed by the count. Bits above 23
    // are dropped.
    Bytes request{static_cast<char>(kReadMemoryByAddress),
                  static_cast<char>((address >> 16) & 0xFF),
                  static_cast<char>((address >> 8) & 0xFF), static_cast<char>(address & 0xFF),
                  static_cast<char>(n)};
    const Exchange read = parts.link.isoSendCommand(request);
    if (!read.positive())
        return;
    // The reply's first byte is the service byte, so the data starts at index 1.
    const Bytes data = read.reply.substr(1);
    const int32_t value = BytesToLong(data, mostSignificantFirst);
    parts.session.activitySeen = true;
    if (parts.link.tracing())
        parts.link.logIt("@@ Sending RMA data to Client: " + HexDump(data) + " at " +
                         HexNumber(address) + " = " + std::to_string(value));
    parts.link.statusNotify(ecuCommOK);
    // Up to 4 bytes go to the client as a number. BytesToLong gives 0 for more than 4, so 5 to 63
    // bytes go as raw bytes.
    if (n < 5)
        parts.link.client().PacketNotify(value);
    else
        parts.link.client().PacketNotify(data);
}

void RunActiveTestCommand(const FamilyParts& parts, int16_t command, int16_t& lastTest,
                          bool& result, std::string& note) {
    // For a command outside -1 and 128..167 nothing is sent, and the default Exchange decides the
    // result.
    Exchange test;
    if (command == -1) {
        test = parts.link.isoSendCommand(
            MakeBytes({kInputOutputControl, lastTest, kStopTest[0], kStopTest[1]}));
    } else if (command >= 128 && command <= 167) {
        test = parts.link.isoSendCommand(
            MakeBytes({kInputOutputControl, command, kStartTest[0], kStartTest[1]}));
        // Only a start updates lastTest, so -1 stops the most recently started test.
        lastTest = command;
    }
    note = "about to check left byte of reply for $70";
    // A reply counts as success only when its first byte is the positive reply to
    // InputOutputControl.
    result = test.replied() && test.byte(0) == PositiveReply(kInputOutputControl);
    parts.link.logIt("@@ Sending Client, activeTestResult: " + VbBool(result) +
                     ", From: " + HexDump(test.reply) + "; TO=" + VbBool(test.timedOut));
    parts.link.client().RaiseCommandComplete(result);
    parts.requests.command = 0;
}

void RunFlashCommand(const FamilyParts& parts, int16_t command, FlashSteps* flash,
                     const std::string& loop) {
    // An abort (104) clears the pending command before the step. The test below then fails (0 !=
    // 104), so the command stays 0 instead of falling back to 100.
    if (command == 104)
        parts.requests.command = 0;
    // Commands 100 and 105 never reach the flash engine; every other command does when an engine
    // is set.
    if (flash && command != 100 && command != 105)
        flash->run(command);
    parts.link.logIt("-- " + loop +
                     " complete. CmdRequested=" + std::to_string(parts.requests.command) +
                     "; cmdStarted=" + std::to_string(command));
    // A step that ends with its own command still pending falls back to 100, the hold. A new
    // command asked for during the step is kept. For 100 itself the 50 ms wait keeps the hold from
    // repeating at full speed.
    if (parts.requests.command == command) {
        parts.requests.command = 100;
        if (command == 100)
            parts.link.waitFor(50);
    }
}

} // namespace eculink
