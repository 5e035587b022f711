#include "kokusan_family.h"

#include "cls_ecu2000.h"
#include "family_steps.h"
#include "kwp_ids.h"

namespace eculink {

using namespace kwp;

void KokusanFamily::Startup() {
    const auto start = WakeForStartup(t_, t_.wide.gKokusanRunning, "Kokusan",
                                      "$$ calling DoFastInit, from StartupKokusan");
    if (!start)
        return;
    Exchange last = *start;
    if (start->timedOut) {
        last.reply.clear();
        t_.LogIt("%% [StartupKokusan] About to send NoComms, after StartComms timeOut...");
        t_.StatusNotify(ecuNoComm);
    } else {
        t_.StatusNotify(ecuInitializing);
        t_.lastEcuStatus = ecuCommOK;
        last = t_.IsoSendCommand(MakeBytes({kReadEcuIdentification, kKokusanSerial}));
    }
    ParseKokusanEcuId(last.reply);
    // Unlike the Weber start-up, no request loop after a time-out: the watchdog retries.
    if (ReportStartup(t_, last, t_.wide.ECU_IdInfo[0] == "EC8-Unkn"))
        t_.tmrSampleRate->setEnabled(true);
    t_.tmrWatchDog->setInterval(2000);
    t_.tmrWatchDog->setEnabled(true);
}

Bytes KokusanFamily::askOption(uint8_t option) {
    const Exchange answer = t_.IsoSendCommand(MakeBytes({kReadEcuIdentification, option}));
    return answer.reply.size() > 1 ? answer.reply.substr(1) : Bytes{};
}

void KokusanFamily::ParseKokusanEcuId(const Bytes& reply) {
    auto& id = t_.wide.ECU_IdInfo;
    // The identification text follows the service byte.
    const Bytes idText = reply.size() > 1 ? reply.substr(1) : Bytes{};
    if (reply == MakeBytes({kNegativeResponse, kReadEcuIdentification, kServiceNotSupported})) {
        id = {"EC8-Unkn", "Erased--", "Erased--"};
        t_.LogIt("&& SDI ECU is dead (Flash failed), needs reprogramming!");
    } else if (reply.size() == 11) {
        t_.LogIt("++ Starting Kokusan SDI: ECU_IdInfo(ser#)=" + HexDump(idText) + "=" + idText);
        id[2] = idText;
        id[1] = askOption(kKokusanSoftware);
        id[0] = askOption(kKokusanHardware);
        const Bytes partTwo = askOption(kKokusanPartTwo);
        const Bytes partThree = askOption(kKokusanPartThree);
        id[2] = idText + partTwo + partThree;
        t_.LogIt("&& Combined ID info: " + id[0] + "/" + id[1] + "/" + idText + "/" + partTwo +
                 "/" + partThree);
    } else if (!reply.empty()) {
        t_.StatusNotify(ecuWrongECU);
        id[0] = "Unknown?";
        id[1] = "ID Reply " + HexDump(reply);
    }
}

void KokusanFamily::RequestLoop() {
    RunRequestLoop(t_, t_.wide.gKokusanRunning, "KokusanRequestLoop",
                   [this] { NextKokusanRequest(); });
}

void KokusanFamily::NextKokusanRequest() {
    nextRequest("NextKokusanRequest");
}

void KokusanFamily::idleStep() {
    t_.WaitFor(t_.idleGap);
    t_.LogIt("@@ Returned from WaitFor 400 mS (idle gap)...");
    const Exchange alive =
        t_.IsoSendCommand(MakeBytes({kReadDataByLocalIdentifier, kKokusanKeepAlive}));
    const Bytes& reply = alive.reply;
    if (alive.replied() && alive.byte(0) == PositiveReply(kReadDataByLocalIdentifier)) {
        if (reply.size() < 16) {
            t_.StatusNotify(ecuCommOK);
            t_.activitySeen = true;
        } else {
            t_.StatusNotify(ecuWrongECU);
        }
    } else if (alive.replied() &&
               reply.substr(0, 3) == MakeBytes({kNegativeResponse, kReadDataByLocalIdentifier,
                                                kServiceNotSupported})) {
        t_.StatusNotify(ecuFinished);
    } else if (!alive.replied()) {
        t_.LogIt("%% [NextKokusanRequest] About to send NoComms, after requesting IdleData");
        t_.StatusNotify(ecuNoComm);
    } else {
        t_.LogIt("? Getting response from non-Kokusan EMM: " + HexDump(reply));
        t_.StatusNotify(ecuWrongECU);
    }
}

void KokusanFamily::serveItem() {
    const WatchEntry entry = t_.watchTable.entry(t_.watchTable.watchIndex);
    if (entry.kind == ecuFaults)
        ServeTroubleCodes(t_);
    else if (entry.kind == ecuData && entry.addr >= 0)
        TableRead(entry);
    else if (entry.kind == ecuData)
        DirectMemoryRead(t_, entry, true, "KokusanRMA");
}

void KokusanFamily::TableRead(const WatchEntry& entry) {
    const int table = (entry.addr >> 16) & 0xFF;
    const int offset = entry.addr & 0xFF;
    const int n = entry.size;
    stepNote = "dataFrame access at Table#=" + std::to_string(table);
    auto cached = t_.dataFrames.find(table);
    if (cached == t_.dataFrames.end()) {
        t_.WaitFor(5);
        const Exchange read = t_.IsoSendCommand(MakeBytes({kReadDataByLocalIdentifier, table}));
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
        t_.LogIt("@@ Sending " + std::to_string(value) +
                 " to Client, from cache: " + HexDump(data) + " at " + std::to_string(offset));
        t_.StatusNotify(ecuCommOK);
        t_.objBoschECU->PacketNotify(value);
    } else if (!data.empty()) {
        t_.MsgBoxDebug("*** BAD DATA REQUEST FROM CLIENT! ***\nRequested: " + std::to_string(n) +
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
