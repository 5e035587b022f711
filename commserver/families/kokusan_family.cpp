#include "kokusan_family.h"

#include "cls_ecu2000.h"
#include "family_steps.h"
#include "kwp_ids.h"

namespace eculink {

using namespace kwp;

void KokusanFamily::startup() {
    const auto start = WakeForStartup(t_, kwp_, t_.wide.gKokusanRunning, "Kokusan",
                                      "$$ calling DoFastInit, from StartupKokusan");
    if (!start)
        return;
    Exchange last = *start;
    if (start->timedOut) {
        last.reply.clear();
        t_.logIt("%% [StartupKokusan] About to send NoComms, after StartComms timeOut...");
        t_.statusNotify(ecuNoComm);
    } else {
        t_.statusNotify(ecuInitializing);
        t_.lastEcuStatus = ecuCommOK;
        last = t_.isoSendCommand(MakeBytes({kReadEcuIdentification, kKokusanSerial}));
    }
    parseKokusanEcuId(last.reply);
    // Unlike the Weber start-up, no request loop after a time-out: the watchdog retries.
    if (ReportStartup(t_, last, t_.wide.ECU_IdInfo[0] == "EC8-Unkn"))
        t_.tmrSampleRate->setEnabled(true);
    t_.tmrWatchDog->setInterval(2000);
    t_.tmrWatchDog->setEnabled(true);
}

Bytes KokusanFamily::askOption(uint8_t option) {
    const Exchange answer = t_.isoSendCommand(MakeBytes({kReadEcuIdentification, option}));
    return answer.reply.size() > 1 ? answer.reply.substr(1) : Bytes{};
}

void KokusanFamily::parseKokusanEcuId(const Bytes& reply) {
    auto& id = t_.wide.ECU_IdInfo;
    // The identification text follows the service byte.
    const Bytes idText = reply.size() > 1 ? reply.substr(1) : Bytes{};
    if (reply == MakeBytes({kNegativeResponse, kReadEcuIdentification, kServiceNotSupported})) {
        id = {"EC8-Unkn", "Erased--", "Erased--"};
        t_.logIt("&& SDI ECU is dead (Flash failed), needs reprogramming!");
    } else if (reply.size() == 11) {
        t_.logIt("++ Starting Kokusan SDI: ECU_IdInfo(ser#)=" + HexDump(idText) + "=" + idText);
        id[2] = idText;
        id[1] = askOption(kKokusanSoftware);
        id[0] = askOption(kKokusanHardware);
        const Bytes partTwo = askOption(kKokusanPartTwo);
        const Bytes partThree = askOption(kKokusanPartThree);
        id[2] = idText + partTwo + partThree;
        t_.logIt("&& Combined ID info: " + id[0] + "/" + id[1] + "/" + idText + "/" + partTwo +
                 "/" + partThree);
    } else if (!reply.empty()) {
        t_.statusNotify(ecuWrongECU);
        id[0] = "Unknown?";
        id[1] = "ID Reply " + HexDump(reply);
    }
}

void KokusanFamily::requestLoop() {
    RunRequestLoop(t_, t_.wide.gKokusanRunning, "KokusanRequestLoop",
                   [this] { nextKokusanRequest(); });
}

void KokusanFamily::nextKokusanRequest() {
    nextRequest("NextKokusanRequest");
}

void KokusanFamily::idleStep() {
    t_.waitFor(t_.idleGap);
    t_.logIt("@@ Returned from WaitFor 400 mS (idle gap)...");
    const Exchange alive =
        t_.isoSendCommand(MakeBytes({kReadDataByLocalIdentifier, kKokusanKeepAlive}));
    const Bytes& reply = alive.reply;
    if (alive.replied() && alive.byte(0) == PositiveReply(kReadDataByLocalIdentifier)) {
        if (reply.size() < 16) {
            t_.statusNotify(ecuCommOK);
            t_.activitySeen = true;
        } else {
            t_.statusNotify(ecuWrongECU);
        }
    } else if (alive.replied() &&
               reply.substr(0, 3) == MakeBytes({kNegativeResponse, kReadDataByLocalIdentifier,
                                                kServiceNotSupported})) {
        t_.statusNotify(ecuFinished);
    } else if (!alive.replied()) {
        t_.logIt("%% [NextKokusanRequest] About to send NoComms, after requesting IdleData");
        t_.statusNotify(ecuNoComm);
    } else {
        t_.logIt("? Getting response from non-Kokusan EMM: " + HexDump(reply));
        t_.statusNotify(ecuWrongECU);
    }
}

void KokusanFamily::serveItem() {
    const WatchEntry entry = t_.watchTable.entry(t_.watchTable.watchIndex);
    if (entry.kind == ecuFaults)
        ServeTroubleCodes(t_, kwp_);
    else if (entry.kind == ecuData && entry.addr >= 0)
        tableRead(entry);
    else if (entry.kind == ecuData)
        DirectMemoryRead(t_, entry, true, "KokusanRMA");
}

void KokusanFamily::tableRead(const WatchEntry& entry) {
    const int table = (entry.addr >> 16) & 0xFF;
    const int offset = entry.addr & 0xFF;
    const int n = entry.size;
    stepNote = "dataFrame access at Table#=" + std::to_string(table);
    auto cached = t_.dataFrames.find(table);
    if (cached == t_.dataFrames.end()) {
        t_.waitFor(5);
        const Exchange read = t_.isoSendCommand(MakeBytes({kReadDataByLocalIdentifier, table}));
        if (!read.positive() || read.reply.size() < 2)
            return;
        cached = t_.dataFrames.emplace(table, read.reply.substr(2)).first;
        t_.activitySeen = true;
    }
    const Bytes& data = cached->second;
    if (n >= 1 && data.size() >= static_cast<std::size_t>(offset + n)) {
        int32_t value = static_cast<uint8_t>(data[offset]);
        if (n >= 2)
            value = value * 256 + static_cast<uint8_t>(data[offset + 1]);
        t_.logIt("@@ Sending " + std::to_string(value) +
                 " to Client, from cache: " + HexDump(data) + " at " + std::to_string(offset));
        t_.statusNotify(ecuCommOK);
        t_.objBoschECU->PacketNotify(value);
    } else if (!data.empty()) {
        t_.msgBoxDebug("*** BAD DATA REQUEST FROM CLIENT! ***\nRequested: " + std::to_string(n) +
                           " byte(s), at (0-based) offset: " + std::to_string(offset) +
                           ", from Table: " + std::to_string(table) + "\nTable size is only " +
                           std::to_string(data.size()) + " bytes.",
                       " Error in CommServer");
    }
}

Bytes KokusanFamily::identificationRequest() const {
    return MakeBytes({kReadEcuIdentification, kKokusanSerial});
}

void KokusanFamily::afterFlashCommand(int16_t command) {
    // An abort the request loop has handed on ends the flash job's abort flag too.
    if (command == 104 && t_.commandRequested == 0)
        t_.wide.gFlashAbort = false;
}

} // namespace eculink
