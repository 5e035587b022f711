#include "family_steps.h"

#include "cls_ecu2000.h"
#include "fault_codes.h"

#include <cstdio>

namespace eculink {

namespace {

std::string hexNumber(uint32_t value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%X", value);
    return buffer;
}

} // namespace

void RunRequestLoop(CommThread& t, bool& running, const std::string& name,
                    const std::function<void()>& step) {
    running = true;
    t.LogIt("++ Entering " + name + ", runs @fullSpeed until shutDown @" +
            std::to_string(t.clock().tickMs() / 1000));
    while (!t.ClientGone() && running) {
        step();
        // Client calls and timer ticks run here; the waits of the exchanges are event
        // driven, so no fixed pause is added between steps.
        t.clock().processPending();
    }
    t.LogIt("-- Exiting " + name + ", runStatus=" + VbBool(running) + " @" +
            std::to_string(t.clock().tickMs() / 1000));
}

void DirectMemoryRead(CommThread& t, const WatchEntry& entry, bool mostSignificantFirst,
                      const std::string& routine) {
    const uint32_t address = static_cast<uint32_t>(-static_cast<int64_t>(entry.addr));
    const int n = std::abs(static_cast<int>(entry.size)) & 0xFF;
    if (n == 0 || n >= 64) {
        t.MsgBoxDebug("Improper dataSize requested in " + routine + " = " + std::to_string(n) +
                          " @" + hexNumber(address),
                      " Error in CommServer");
        return;
    }
    t.WaitFor(5);
    Bytes request{0x23, static_cast<char>((address >> 16) & 0xFF),
                  static_cast<char>((address >> 8) & 0xFF), static_cast<char>(address & 0xFF),
                  static_cast<char>(n)};
    t.IsoSendCommand(request);
    if (!Positive(t))
        return;
    const Bytes data = t.replyPacket.substr(1);
    const int32_t value = BytesToLong(data, mostSignificantFirst);
    t.activitySeen = true;
    t.LogIt("@@ Sending RMA data to Client: " + HexDump(data) + " at " + hexNumber(address) +
            " = " + std::to_string(value));
    t.StatusNotify(ecuCommOK);
    if (n < 5)
        t.objBoschECU->PacketNotify(value);
    else
        t.objBoschECU->PacketNotify(data);
}

void RunActiveTestCommand(CommThread& t, int16_t command, int16_t& lastTest, bool& result,
                          std::string& note) {
    if (command == -1) {
        t.IsoSendCommand(Bytes{0x30, static_cast<char>(lastTest), 0x11, 0x00});
    } else if (command >= 128 && command <= 167) {
        t.IsoSendCommand(Bytes{0x30, static_cast<char>(command), 0x00, 0x14});
        lastTest = command;
    }
    note = "about to check left byte of reply for $70";
    result = Replied(t) && static_cast<uint8_t>(t.replyPacket[0]) == 0x70;
    t.LogIt("@@ Sending Client, activeTestResult: " + VbBool(result) +
            ", From: " + HexDump(t.replyPacket) + "; TO=" + VbBool(t.weTimedOut));
    t.objBoschECU->RaiseCommandComplete(result);
    t.commandRequested = 0;
}

void RunFlashCommand(CommThread& t, int16_t command, FlashSteps* flash, const std::string& loop) {
    if (command == 104)
        t.commandRequested = 0;
    if (flash && command != 100 && command != 105)
        flash->run(command);
    t.LogIt("-- " + loop + " complete. CmdRequested=" + std::to_string(t.commandRequested) +
            "; cmdStarted=" + std::to_string(command));
    if (t.commandRequested == command) {
        t.commandRequested = 100;
        if (command == 100)
            t.WaitFor(50);
    }
}

} // namespace eculink
