#include "weber_family.h"

#include "cls_ecu2000.h"
#include "family_steps.h"
#include "kwp_ids.h"

namespace eculink {

using namespace kwp;

namespace {

std::string printable(const Bytes& data) {
    std::string text = data;
    for (auto& c : text)
        if (static_cast<uint8_t>(c) < 32 || static_cast<uint8_t>(c) >= 127)
            c = '.';
    return text;
}

} // namespace

bool WeberFamily::bigEndian() const {
    return t_.ecuDevice == ecuWeber11 || t_.ecuDevice == ecuDelphi;
}

void WeberFamily::setId(const std::string& hardware, const std::string& software,
                        const std::string& customer) {
    t_.wide.ECU_IdInfo = {hardware, software, customer};
}

void WeberFamily::startup() {
    const auto start =
        WakeForStartup(t_, kwp_, t_.wide.gWeberRunning, "Weber",
                       "$$ calling DoFastInit, from StartupWeber, after 500 mS shutdown delay");
    if (!start)
        return;
    if (start->reply.empty() || start->byte(0) != PositiveReply(kStartCommunication))
        t_.logIt("** StartComms failed on Weber, reply= " + HexDump(start->reply) +
                 "\ntimeOut=" + VbBool(start->timedOut));

    Exchange last = *start;
    bool identified = false;
    if (start->timedOut) {
        last.reply.clear();
        t_.logIt("%% [StartupWeber] About to send NoComms, after StartComms timeOut...");
        t_.statusNotify(ecuNoComm);
    } else {
        t_.activitySeen = true;
        t_.statusNotify(ecuInitializing);
        t_.lastEcuStatus = ecuCommOK;
        last = t_.isoSendCommand(kwp_.ReadEcuIdentification);
        if (last.timedOut)
            t_.logIt("## StartupWeber: failed to get EcuID; full re-init on next 2s watchDog");
        else
            identified = true;
    }
    if (start->timedOut || identified) {
        t_.trace.logEcuId("EcuID+w (hex)=" + HexDump(last.reply));
        t_.trace.logEcuId("EcuID+w (txt)=" + printable(last.reply));
        parseWeberEcuId(last.reply);
    }
    const std::string& hardware = t_.wide.ECU_IdInfo[0];
    ReportStartup(t_, last, hardware == "M74-OTP" || hardware == "ME744-OTP");
    t_.tmrSampleRate->setEnabled(true);
    t_.tmrWatchDog->setInterval(2000);
    t_.tmrWatchDog->setEnabled(true);
}

void WeberFamily::parseWeberEcuId(const Bytes& reply) {
    const std::size_t length = reply.size();
    // The identification text follows the service byte and the local id.
    const Bytes idText = length > 2 ? reply.substr(2) : Bytes{};
    const auto& id = t_.wide.ECU_IdInfo;
    auto unknown = [&] {
        setId("Unknown?", "ID Reply " + HexDump(reply), id[2]);
        t_.statusNotify(ecuWrongECU);
    };
    if (t_.ecuDevice == ecuWeberM7) {
        if (length == 111) {
            setId(idText.size() > 55 ? idText.substr(55, 11) : Bytes{}, "Weber Controller", idText);
            t_.logIt("++ Starting Weber-M7: ECU_IdInfo=" + HexDump(idText));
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
        t_.logIt("++ Starting Weber-7A: ECU_IdInfo=" + HexDump(idText));
    } else if (length == 63) {
        setId("ME744-11", "Weber Controller", idText);
        t_.logIt("++ Starting Weber-11: ECU_IdInfo=" + HexDump(idText));
    } else if (length == 4 && t_.ecuDevice != ecuDelphi) {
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
    RunRequestLoop(t_, t_.wide.gWeberRunning, "WeberRequestLoop", [this] { nextWeberRequest(); });
}

void WeberFamily::nextWeberRequest() {
    nextRequest("NextWeberRequest");
}

void WeberFamily::clearStep() {
    const bool success = RunClearStep(t_, kwp_, stepNote);
    t_.logIt("** Notified Client, M7 ClearFaults worked -> " + VbBool(success));
}

void WeberFamily::idleStep() {
    t_.waitFor(t_.idleGap);
    t_.logIt("@@ Returned from WaitFor 400 mS (idle gap)...");
    const Exchange alive = t_.isoSendCommand(
        t_.ecuDevice == ecuWeberM7 ? MakeBytes({kReadDataByLocalIdentifier, kWeberM7KeepAlive})
                                   : MakeBytes({kReadDataByLocalIdentifier, kWeberKeepAlive}));
    const Bytes& reply = alive.reply;
    if (alive.replied() && alive.byte(0) == PositiveReply(kReadDataByLocalIdentifier)) {
        if (t_.ecuDevice == ecuWeber11 || t_.ecuDevice == ecuDelphi || reply.size() < 20) {
            t_.statusNotify(ecuCommOK);
            t_.activitySeen = true;
        } else {
            t_.statusNotify(ecuWrongECU);
        }
    } else if (!alive.replied()) {
        t_.logIt("%% [NextWeberRequest] About to send NoComms, after requesting KeepAlive");
        t_.statusNotify(ecuNoComm);
    } else if (reply.substr(0, 3) ==
               MakeBytes({kNegativeResponse, kReadDataByLocalIdentifier, kServiceNotSupported})) {
        t_.statusNotify(ecuFinished);
    } else {
        t_.statusNotify(ecuWrongECU);
        t_.logIt("? Getting response from non-Weber EMM: " + HexDump(reply));
    }
}

void WeberFamily::serveItem() {
    const WatchEntry entry = t_.watchTable.entry(t_.watchTable.watchIndex);
    if (entry.kind == ecuFaults)
        ServeTroubleCodes(t_, kwp_);
    else if (entry.kind == ecuData && entry.addr >= 0)
        frameRead(entry);
    else if (entry.kind == ecuData)
        DirectMemoryRead(t_, entry, bigEndian(), "WeberRMA");
}

void WeberFamily::frameRead(const WatchEntry& entry) {
    const int frame = (entry.addr >> 16) & 0xFF;
    const int position = entry.addr & 0xFF;
    const int n = entry.size;
    auto cached = t_.dataFrames.find(frame);
    if (cached == t_.dataFrames.end()) {
        // Only an exchange needs the pause before it; a cached value goes out at once.
        t_.waitFor(5);
        const bool weberId = t_.ecuDevice == ecuWeber7A || t_.ecuDevice == ecuWeber11;
        const Exchange read = t_.isoSendCommand(
            MakeBytes({kReadDataByLocalIdentifier, weberId ? frame + kWeberFrameBase : frame}));
        if (!read.positive() || read.reply.size() < 2)
            return;
        cached = t_.dataFrames.emplace(frame, read.reply.substr(2)).first;
        t_.activitySeen = true;
    }
    const Bytes& data = cached->second;
    if (position < 1 || n < 1 || data.size() < static_cast<std::size_t>(position + n - 1))
        return;
    uint32_t value = static_cast<uint8_t>(data[position - 1]);
    for (int i = 2; i <= n; ++i) {
        const uint32_t byte = static_cast<uint8_t>(data[position + i - 2]);
        value = bigEndian() ? value * 256 + byte : value + (byte << (8 * (i - 1)));
    }
    t_.logIt("@@ Sending " + std::to_string(static_cast<int32_t>(value)) +
             " to Client, from cache: " + HexDump(data) + " at " + std::to_string(position));
    t_.statusNotify(ecuCommOK);
    t_.objBoschECU->PacketNotify(static_cast<int32_t>(value));
}

Bytes WeberFamily::identificationRequest() const {
    return kwp_.ReadEcuIdentification;
}

} // namespace eculink
