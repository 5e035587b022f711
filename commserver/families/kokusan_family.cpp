// SPDX-License-Identifier: GPL-3.0-or-later
#include "kokusan_family.h"

#include "cls_ecu2000.h"
#include "family_steps.h"
#include "kwp_ids.h"

namespace eculink {

using namespace kwp;

// With no exchange, which means a bad connection, it returns with the watchdog already set to
// retry every 200 ms. Later paths re-arm it at 2000 ms.
void KokusanFamily::startup() {
    const auto start = WakeForStartup(parts_, kwp_, parts_.server.gKokusanRunning, "Kokusan",
                                      "$$ calling DoFastInit, from StartupKokusan");
    if (!start)
        return;
    Exchange last = *start;
    // The timed-out exchange is kept so ReportStartup still sees timedOut. Its reply is emptied so
    // the parse below leaves the stored id unchanged.
    if (start->timedOut) {
        last.reply.clear();
        parts_.link.logIt("%% [StartupKokusan] About to send NoComms, after StartComms timeOut...");
        parts_.link.statusNotify(ecuNoComm);
    } else {
        parts_.link.statusNotify(ecuInitializing);
        parts_.session.lastStatus = ecuCommOK;
        last = parts_.link.isoSendCommand(MakeBytes({kReadEcuIdentification, kKokusanSerial}));
    }
    parseKokusanEcuId(last.reply);
    // Unlike the Weber start-up, no request loop after a time-out: the watchdog retries.
    if (ReportStartup(parts_, last, parts_.server.ECU_IdInfo[0] == "EC8-Unkn"))
        parts_.sampleRate.setEnabled(true);
    parts_.watchdog.setInterval(2000);
    parts_.watchdog.setEnabled(true);
}

Bytes KokusanFamily::askOption(uint8_t option) {
    const Exchange answer = parts_.link.isoSendCommand(MakeBytes({kReadEcuIdentification, option}));
    // The service byte is dropped. A missing or one-byte reply gives an empty option.
    return answer.reply.size() > 1 ? answer.reply.substr(1) : Bytes{};
}

void KokusanFamily::parseKokusanEcuId(const Bytes& reply) {
    auto& id = parts_.server.ECU_IdInfo;
    // The identification text follows the service byte.
    const Bytes idText = reply.size() > 1 ? reply.substr(1) : Bytes{};
    // An exact "service not supported" reply marks an erased controller, and startup reads its
    // "EC8-Unkn" as boot code. An 11-byte reply is the service byte plus a 10-byte serial, which
    // starts the combined id. An empty reply changes nothing.
    if (reply == MakeBytes({kNegativeResponse, kReadEcuIdentification, kServiceNotSupported})) {
        id = {"EC8-Unkn", "Erased--", "Erased--"};
        parts_.link.logIt("&& SDI ECU is dead (Flash failed), needs reprogramming!");
    } else if (reply.size() == 11) {
        parts_.link.logIt("++ Starting Kokusan SDI: ECU_IdInfo(ser#)=" + HexDump(idText) + "=" +
                          idText);
        id[2] = idText;
        id[1] = askOption(kKokusanSoftware);
        id[0] = askOption(kKokusanHardware);
        const Bytes partTwo = askOption(kKokusanPartTwo);
        const Bytes partThree = askOption(kKokusanPartThree);
        // The final id[2] is the serial followed by both part options. id[0] and id[1] are the
        // hardware and software options.
        id[2] = idText + partTwo + partThree;
        parts_.link.logIt("&& Combined ID info: " + id[0] + "/" + id[1] + "/" + idText + "/" +
                          partTwo + "/" + partThree);
    } else if (!reply.empty()) {
        parts_.link.statusNotify(ecuWrongECU);
        id[0] = "Unknown?";
        id[1] = "ID Reply " + HexDump(reply);
    }
}

void KokusanFamily::requestLoop() {
    RunRequestLoop(parts_, parts_.server.gKokusanRunning, "KokusanRequestLoop",
                   [this] { nextKokusanRequest(); });
}

void KokusanFamily::nextKokusanRequest() {
    nextRequest("NextKokusanRequest");
}

// The keep-alive reply decides the status. A positive reply under 16 bytes means CommOK and
// activity, while a longer one means a foreign controller. "Not supported" means the boot-code
// state, as at start-up. No reply means NoComm, and anything else means WrongECU.
void KokusanFamily::idleStep() {
    parts_.link.waitFor(parts_.session.idleGap);
    parts_.link.logIt("@@ Returned from WaitFor 400 mS (idle gap)...");
    const Exchange alive =
        parts_.link.isoSendCommand(MakeBytes({kReadDataByLocalIdentifier, kKokusanKeepAlive}));
    const Bytes& reply = alive.reply;
    if (alive.replied() && alive.byte(0) == PositiveReply(kReadDataByLocalIdentifier)) {
        if (reply.size() < 16) {
            parts_.link.statusNotify(ecuCommOK);
            parts_.session.activitySeen = true;
        } else {
            parts_.link.statusNotify(ecuWrongECU);
        }
    } else if (alive.replied() &&
               reply.substr(0, 3) == MakeBytes({kNegativeResponse, kReadDataByLocalIdentifier,
                                                kServiceNotSupported})) {
        parts_.link.statusNotify(ecuFinished);
    } else if (!alive.replied()) {
        parts_.link.logIt(
            "%% [NextKokusanRequest] About to send NoComms, after requesting IdleData");
        parts_.link.statusNotify(ecuNoComm);
    } else {
        parts_.link.logIt("? Getting response from non-Kokusan EMM: " + HexDump(reply));
        parts_.link.statusNotify(ecuWrongECU);
    }
}

void KokusanFamily::serveItem() {
    const WatchEntry entry = parts_.watch.entry(parts_.watch.watchIndex);
    if (entry.kind == ecuFaults)
        ServeTroubleCodes(parts_, kwp_);
    else if (entry.kind == ecuData && entry.addr >= 0)
        tableRead(entry);
    else if (entry.kind == ecuData)
        DirectMemoryRead(parts_, entry, true, "KokusanRMA");
}

void KokusanFamily::tableRead(const WatchEntry& entry) {
    // addr packs the table number in bits 16..23 and the offset in bits 0..7, for example 0x030005
    // is table 3 at offset 5.
    const int table = (entry.addr >> 16) & 0xFF;
    const int offset = entry.addr & 0xFF;
    const int n = entry.size;
    stepNote = "dataFrame access at Table#=" + std::to_string(table);
    auto cached = parts_.frames.find(table);
    if (cached == parts_.frames.end()) {
        parts_.link.pauseBeforeRequest(5);
        const Exchange read =
            parts_.link.isoSendCommand(MakeBytes({kReadDataByLocalIdentifier, table}));
        // A failed or too-short read is not cached, so the next scan asks for the table again.
        if (!read.positive() || read.reply.size() < 2)
            return;
        // The cached frame drops the service byte and table byte, so offsets count from the first
        // data byte. Later entries of the same table are served from it with no exchange.
        cached = parts_.frames.emplace(table, read.reply.substr(2)).first;
        parts_.session.activitySeen = true;
    }
    const Bytes& data = cached->second;
    if (n >= 1 && data.size() >= static_cast<std::size_t>(offset + n)) {
        // One byte gives its value, and two or more give only the first two bytes, high byte
        // first. For example, 01 2C gives 300.
        int32_t value = static_cast<uint8_t>(data[offset]);
        if (n >= 2)
            value = value * 256 + static_cast<uint8_t>(data[offset + 1]);
        parts_.link.logIt("@@ Sending " + std::to_string(value) + " to Client, from cache: " +
                          HexDump(data) + " at " + std::to_string(offset));
        parts_.link.statusNotify(ecuCommOK);
        parts_.link.client().PacketNotify(value);
    } else if (!data.empty()) {
        parts_.link.msgBoxDebug(
            "*** BAD DATA REQUEST FROM CLIENT! ***\nRequested: " + std::to_string(n) +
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
    if (command == 104 && parts_.requests.command == 0)
        parts_.server.gFlashAbort = false;
}

} // namespace eculink
