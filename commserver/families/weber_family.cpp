// SPDX-License-Identifier: GPL-3.0-or-later
#include "weber_family.h"

#include "cls_ecu2000.h"
#include "family_steps.h"
#include "kwp_ids.h"

namespace eculink {

using namespace kwp;

namespace {

// Works on a copy and replaces each byte outside 32..126 with '.', so an identification reply can
// be logged as text; bytes 0x41 0x0D 0xC3 give "A..".
std::string printable(const Bytes& data) {
    std::string text = data;
    for (auto& c : text)
        if (static_cast<uint8_t>(c) < 32 || static_cast<uint8_t>(c) >= 127)
            c = '.';
    return text;
}

} // namespace

// Weber-11 and Delphi send multi-byte values most significant byte first; the other devices send
// them least significant byte first (see frameRead).
bool WeberFamily::bigEndian() const {
    return parts_.session.device == ecuWeber11 || parts_.session.device == ecuDelphi;
}

void WeberFamily::setId(const std::string& hardware, const std::string& software,
                        const std::string& customer) {
    parts_.server.ECU_IdInfo = {hardware, software, customer};
}

// The base-timing flag is cleared because a new link starts without the routine. After the
// wake-up, a start reply leads to an identification read. A timeout is reported as no comms, and
// its emptied reply still goes through the id parse, which leaves the stored id unchanged.
// Sampling and a 2 s watchdog are switched on at the end.
void WeberFamily::startup() {
    baseTimingOn_ = false;
    const auto start =
        WakeForStartup(parts_, kwp_, parts_.server.gWeberRunning, "Weber",
                       "$$ calling DoFastInit, from StartupWeber, after 500 mS shutdown delay");
    if (!start)
        return;
    // A wrong or missing start reply is only logged; whether the link counts as up is decided by
    // the timeout alone.
    if (start->reply.empty() || start->byte(0) != PositiveReply(kStartCommunication))
        parts_.link.logIt("** StartComms failed on Weber, reply= " + HexDump(start->reply) +
                          "\ntimeOut=" + VbBool(start->timedOut));

    Exchange last = *start;
    bool identified = false;
    if (start->timedOut) {
        last.reply.clear();
        parts_.link.logIt("%% [StartupWeber] About to send NoComms, after StartComms timeOut...");
        parts_.link.statusNotify(ecuNoComm);
    } else {
        parts_.session.activitySeen = true;
        parts_.link.statusNotify(ecuInitializing);
        parts_.session.lastStatus = ecuCommOK;
        last = parts_.link.isoSendCommand(kwp_.ReadEcuIdentification);
        if (last.timedOut)
            parts_.link.logIt(
                "## StartupWeber: failed to get EcuID; full re-init on next 2s watchDog");
        else
            identified = true;
    }
    // An identification timeout skips the parse, so the stored id stays as it was.
    if (start->timedOut || identified) {
        parts_.trace.logEcuId("EcuID+w (hex)=" + HexDump(last.reply));
        parts_.trace.logEcuId("EcuID+w (txt)=" + printable(last.reply));
        parseWeberEcuId(last.reply);
    }
    const std::string& hardware = parts_.server.ECU_IdInfo[0];
    ReportStartup(parts_, last, hardware == "M74-OTP" || hardware == "ME744-OTP");
    parts_.sampleRate.setEnabled(true);
    parts_.watchdog.setInterval(2000);
    parts_.watchdog.setEnabled(true);
}

// Chooses the hardware name from the reply's total length, service byte and local id included. On
// M7, 111 bytes means the hardware is 11 characters at offset 55 of the text (reply bytes 57..67)
// and the customer field is the whole text. On M7, 4 bytes or the not-supported negative reply
// means M74-OTP. For other devices, 26 bytes means 7A, 63 means 11, and 4 means OTP (Delphi: model
// unknown). An empty reply changes nothing.
void WeberFamily::parseWeberEcuId(const Bytes& reply) {
    const std::size_t length = reply.size();
    // The identification text follows the service byte and the local id.
    const Bytes idText = length > 2 ? reply.substr(2) : Bytes{};
    const auto& id = parts_.server.ECU_IdInfo;
    auto unknown = [&] {
        // Any unmatched non-empty reply keeps the previous customer field and reports a wrong
        // controller.
        setId("Unknown?", "ID Reply " + HexDump(reply), id[2]);
        parts_.link.statusNotify(ecuWrongECU);
    };
    if (parts_.session.device == ecuWeberM7) {
        if (length == 111) {
            setId(idText.size() > 55 ? idText.substr(55, 11) : Bytes{}, "Weber Controller", idText);
            parts_.link.logIt("++ Starting Weber-M7: ECU_IdInfo=" + HexDump(idText));
        } else if (length == 4 || reply == MakeBytes({kNegativeResponse, kReadDataByLocalIdentifier,
                                                      kServiceNotSupported})) {
            setId("M74-OTP", "Weber Controller", idText);
        } else if (length != 0) {
            unknown();
        }
        return;
    }
    if (length == 26) {
        setId("ME744-7A", "Weber Controller", idText);
        parts_.link.logIt("++ Starting Weber-7A: ECU_IdInfo=" + HexDump(idText));
    } else if (length == 63) {
        setId("ME744-11", "Weber Controller", idText);
        parts_.link.logIt("++ Starting Weber-11: ECU_IdInfo=" + HexDump(idText));
    } else if (length == 4 && parts_.session.device != ecuDelphi) {
        setId("ME744-OTP", "Weber Controller", idText);
    } else if (length == 4) {
        setId("Model Unknown", "Delphi Controller", idText);
    } else if (reply ==
               MakeBytes({kNegativeResponse, kReadEcuIdentification, kServiceNotSupported})) {
        setId("ME744-OTP", "Weber Controller", "(none)");
    } else if (length != 0) {
        unknown();
    }
}

void WeberFamily::requestLoop() {
    RunRequestLoop(parts_, parts_.server.gWeberRunning, "WeberRequestLoop",
                   [this] { nextWeberRequest(); });
}

void WeberFamily::nextWeberRequest() {
    if (followBaseTimingMode())
        return;
    nextRequest("NextWeberRequest");
}

// Does nothing while the controller's mode matches the client's, and never for Delphi. Otherwise
// it sends the start or stop routine and records the new mode only on a positive reply. Returning
// true ends the step there, so the watch scan waits for the next step.
bool WeberFamily::followBaseTimingMode() {
    const bool wanted = parts_.server.BaseTimingMode;
    if (wanted == baseTimingOn_ || parts_.session.device == ecuDelphi)
        return false;
    parts_.link.pauseBeforeRequest(5);
    const Exchange routine = parts_.link.isoSendCommand(
        MakeBytes({wanted ? kStartRoutine : kStopRoutine, kRoutineBaseTiming}));
    if (routine.positive())
        baseTimingOn_ = wanted;
    else
        // A controller that refuses keeps its mode, and the property says so rather than
        // the request going out again at every step.
        parts_.server.BaseTimingMode = baseTimingOn_;
    parts_.link.logIt("## base timing routine " + std::string(wanted ? "start" : "stop") + " -> " +
                      VbBool(routine.positive()));
    return true;
}

void WeberFamily::clearStep() {
    const bool success = RunClearStep(parts_, kwp_, stepNote);
    parts_.link.logIt("** Notified Client, M7 ClearFaults worked -> " + VbBool(success));
}

// After the idle gap it reads the keep-alive local id; M7 has its own. A positive reply always
// counts as alive for Weber-11 and Delphi. For the other devices it counts as alive only when
// shorter than 20 bytes, and a longer one means a wrong controller. Silence means no comms, the
// not-supported negative reply means finished, and any other reply means a wrong controller.
void WeberFamily::idleStep() {
    parts_.link.waitFor(parts_.session.idleGap);
    parts_.link.logIt("@@ Returned from WaitFor 400 mS (idle gap)...");
    const Exchange alive =
        parts_.link.isoSendCommand(parts_.session.device == ecuWeberM7
                                       ? MakeBytes({kReadDataByLocalIdentifier, kWeberM7KeepAlive})
                                       : MakeBytes({kReadDataByLocalIdentifier, kWeberKeepAlive}));
    const Bytes& reply = alive.reply;
    if (alive.replied() && alive.byte(0) == PositiveReply(kReadDataByLocalIdentifier)) {
        if (parts_.session.device == ecuWeber11 || parts_.session.device == ecuDelphi ||
            reply.size() < 20) {
            parts_.link.statusNotify(ecuCommOK);
            parts_.session.activitySeen = true;
        } else {
            parts_.link.statusNotify(ecuWrongECU);
        }
    } else if (!alive.replied()) {
        parts_.link.logIt(
            "%% [NextWeberRequest] About to send NoComms, after requesting KeepAlive");
        parts_.link.statusNotify(ecuNoComm);
    } else if (reply.substr(0, 3) ==
               MakeBytes({kNegativeResponse, kReadDataByLocalIdentifier, kServiceNotSupported})) {
        parts_.link.statusNotify(ecuFinished);
    } else {
        parts_.link.statusNotify(ecuWrongECU);
        parts_.link.logIt("? Getting response from non-Weber EMM: " + HexDump(reply));
    }
}

// Data entries with a non-negative address are read from a local-id frame, those with a negative
// address straight from memory; kinds other than faults and data are skipped.
void WeberFamily::serveItem() {
    const WatchEntry entry = parts_.watch.entry(parts_.watch.watchIndex);
    if (entry.kind == ecuFaults)
        ServeTroubleCodes(parts_, kwp_);
    else if (entry.kind == ecuData && entry.addr >= 0)
        frameRead(entry);
    else if (entry.kind == ecuData)
        DirectMemoryRead(parts_, entry, bigEndian(), "WeberRMA");
}

// The address packs the frame number into bits 16-23 and a 1-based byte position into bits 0-7. A
// frame is read once and cached without its service byte and local id. For example, address
// 0x030005 with size 2 takes frame 3 and cached bytes 5 and 6, that is data[4] and data[5].
void WeberFamily::frameRead(const WatchEntry& entry) {
    const int frame = (entry.addr >> 16) & 0xFF;
    const int position = entry.addr & 0xFF;
    const int n = entry.size;
    auto cached = parts_.frames.find(frame);
    if (cached == parts_.frames.end()) {
        // Only an exchange needs the pause before it; a cached value goes out at once.
        parts_.link.pauseBeforeRequest(5);
        const bool weberId =
            parts_.session.device == ecuWeber7A || parts_.session.device == ecuWeber11;
        const Exchange read = parts_.link.isoSendCommand(
            MakeBytes({kReadDataByLocalIdentifier, weberId ? frame + kWeberFrameBase : frame}));
        // A refused or short read caches nothing and sends the client nothing, so a later visit
        // asks again.
        if (!read.positive() || read.reply.size() < 2)
            return;
        cached = parts_.frames.emplace(frame, read.reply.substr(2)).first;
        parts_.session.activitySeen = true;
    }
    const Bytes& data = cached->second;
    // position + n - 1 is the last 1-based byte needed; a position, size or frame that does not
    // cover it sends nothing.
    if (position < 1 || n < 1 || data.size() < static_cast<std::size_t>(position + n - 1))
        return;
    uint32_t value = static_cast<uint8_t>(data[position - 1]);
    for (int i = 2; i <= n; ++i) {
        const uint32_t byte = static_cast<uint8_t>(data[position + i - 2]);
        // Data bytes 0x12 0x34 give 0x1234 = 4660 big-endian and 0x3412 = 13330 little-endian.
        value = bigEndian() ? value * 256 + byte : value + (byte << (8 * (i - 1)));
    }
    if (parts_.link.tracing())
        parts_.link.logIt("@@ Sending " + std::to_string(static_cast<int32_t>(value)) +
                          " to Client, from cache: " + HexDump(data) + " at " +
                          std::to_string(position));
    parts_.link.statusNotify(ecuCommOK);
    // The value goes out as signed 32-bit, so a four-byte value with its top bit set arrives
    // negative.
    parts_.link.client().PacketNotify(static_cast<int32_t>(value));
}

Bytes WeberFamily::identificationRequest() const {
    return kwp_.ReadEcuIdentification;
}

} // namespace eculink
