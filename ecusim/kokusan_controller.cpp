// SPDX-License-Identifier: GPL-3.0-or-later
#include "kokusan_controller.h"

#include "engine_model.h"
#include "kwp_ids.h"
#include "kwp_security.h"
#include "live_data_layout.h"

namespace ecusim {

using namespace eculink;
using namespace eculink::kwp;

namespace {

// Maps a ReadEcuIdentification option to its fixed text and gives nullptr for any other option,
// which answer turns into a sub-function refusal.
const char* identificationText(uint8_t option) {
    switch (option) {
    case kKokusanHardware:
        return "EC8-2011-SDI";
    case kKokusanSoftware:
        return "SW 3.07";
    case kKokusanSerial:
        return "K71234567"; // the serial number: an 11-byte reply
    case kKokusanPartTwo:
        return "-A";
    case kKokusanPartThree:
        return "-KX";
    default:
        return nullptr;
    }
}

} // namespace

// An erased controller gets no initial bytes; otherwise it gets the factory image, which is the
// same on every run because the seed and size are fixed.
KokusanController::KokusanController(bool erased)
    : erased_(erased),
      flash_(kFlashBase, kFlashSize, erased ? Bytes{} : FactoryImage(kFlashSize, ecuKokusan)) {
    // Starts with two stored faults as (b1, b2, status) triples, in the order ReadDtcByStatus
    // lists them.
    faults = {{0x00, 0x13, 0x43}, {0x00, 0x21, 0x05}};
    own.freezeFrameCode = 0x1303;
}

// A new session drops both the security unlock and any download in progress, so programming must
// begin again with a seed request; seed_, erased_ and the flash contents carry over.
void KokusanController::onSessionStart() {
    unlocked_ = false;
    downloading_ = false;
}

// Table numbers with no field in the Kokusan layout, such as 2, give empty bytes, which answer
// refuses as out of range.
Bytes KokusanController::table(int number, int64_t nowMs) const {
    return BuildFrame(LayoutFamily::Kokusan, number, EngineAt(nowMs), own, true);
}

// Expects a non-empty request. The three communication services are answered in every state, then
// the programming services, and only then does an erased controller refuse all the rest with 11.
std::vector<Answer> KokusanController::answer(const Bytes& request, int64_t nowMs) {
    const auto sid = static_cast<uint8_t>(request[0]);
    // Reads 0 past the end, so a short request never indexes outside the buffer; the length checks
    // below still decide which requests count.
    auto at = [&](std::size_t i) {
        return i < request.size() ? static_cast<uint8_t>(request[i]) : uint8_t{0};
    };
    switch (sid) {
    case kStartCommunication:
        return Reply(
            eculink::MakeBytes({PositiveReply(kStartCommunication), kKeyApplication, kKeyByte2}));
    case kStopCommunication:
        return Reply(eculink::MakeBytes({PositiveReply(kStopCommunication)}));
    case kTesterPresent:
        return Reply(eculink::MakeBytes({PositiveReply(kTesterPresent)}));
    default:
        break;
    }
    // Programming is handled before the erased check, because an erased controller must still
    // accept a new image.
    if (auto programming = answerProgramming(request, nowMs))
        return *programming;
    if (erased_)
        return Refuse(sid, kServiceNotSupported);

    if (sid == kReadEcuIdentification && request.size() == 2) {
        const char* text = identificationText(at(1));
        if (!text)
            return Refuse(sid, kSubFunctionNotSupported);
        // The reply echoes the option, then the identification text.
        return Reply(eculink::MakeBytes({PositiveReply(kReadEcuIdentification), at(1)}) + text);
    }
    if (sid == kReadDataByLocalIdentifier && request.size() == 2) {
        const Bytes data = table(at(1), nowMs);
        if (data.empty())
            return Refuse(sid, kRequestOutOfRange);
        return Reply(eculink::MakeBytes({PositiveReply(kReadDataByLocalIdentifier), at(1)}) + data);
    }
    if (sid == kReadMemoryByAddress && request.size() == 5) {
        // A 24-bit big-endian address from bytes 1..3; for example 01 80 00 gives 0x018000.
        const uint32_t address = static_cast<uint32_t>(at(1)) << 16 | at(2) << 8 | at(3);
        const int count = at(4);
        // A count of 0 or above kMaxReadCount is refused, and the whole range must lie inside the
        // flash at 8000..17FFF.
        if (count == 0 || count > kMaxReadCount ||
            !flash_.contains(address, static_cast<uint32_t>(count)))
            return Refuse(sid, kRequestOutOfRange);
        return Reply(eculink::MakeBytes({PositiveReply(kReadMemoryByAddress)}) +
                     flash_.read(address, static_cast<uint32_t>(count)));
    }
    // Only the exact request 18 00 is answered: a count byte, then three bytes for each fault.
    if (request == eculink::MakeBytes({kReadDtcByStatus, 0x00})) {
        Bytes data =
            eculink::MakeBytes({PositiveReply(kReadDtcByStatus), static_cast<int>(faults.size())});
        for (const auto& f : faults)
            data += eculink::MakeBytes({f.b1, f.b2, f.status});
        return Reply(data);
    }
    // Only the bare service byte is accepted, and it forgets every stored fault.
    if (request == eculink::MakeBytes({kClearDiagnosticInformation})) {
        faults.clear();
        return Reply(eculink::MakeBytes({PositiveReply(kClearDiagnosticInformation)}));
    }
    if (sid == kInputOutputControl && request.size() == 4) {
        const uint8_t test = at(1);
        const bool start = at(2) == kStartTest[0] && at(3) == kStartTest[1];
        const bool stop = at(2) == kStopTest[0] && at(3) == kStopTest[1];
        // The test number must lie in the active-test range, and bytes 2..3 must match the start
        // or the stop pattern exactly; the reply echoes bytes 1..3.
        if (test < kActiveTestFirst || test > kActiveTestLast || !(start || stop))
            return Refuse(sid, kRequestOutOfRange);
        return Reply(eculink::MakeBytes({PositiveReply(kInputOutputControl)}) + request.substr(1));
    }
    return Refuse(sid, kServiceNotSupported);
}

// Gives nullopt for any service it does not own, so answer goes on. The calls must come in order:
// seed, key, RequestDownload, then TransferData any number of times, then RequestTransferExit.
std::optional<std::vector<Answer>> KokusanController::answerProgramming(const Bytes& request,
                                                                        int64_t nowMs) {
    const auto sid = static_cast<uint8_t>(request[0]);
    auto at = [&](std::size_t i) {
        return i < request.size() ? static_cast<uint8_t>(request[i]) : uint8_t{0};
    };
    switch (sid) {
    case kSecurityAccess:
        if (at(1) == kKokusanRequestSeed) {
            // Truncated to 16 bits and made odd, so the seed is never 0, the value the key check
            // reads as "no seed asked for". For example, nowMs 2 gives 81006, which truncates to
            // 0x3C6E and becomes 0x3C6F.
            seed_ = static_cast<uint16_t>((nowMs * 40503) | 1);
            return Reply(eculink::MakeBytes(
                {PositiveReply(kSecurityAccess), kKokusanRequestSeed, seed_ >> 8, seed_ & 0xFF}));
        }
        if (at(1) == kKokusanSendKey && request.size() == 6) {
            // A 32-bit big-endian key in bytes 2..5. A wrong key leaves the seed in place, so the
            // key can be sent again without a new seed.
            const uint32_t key =
                static_cast<uint32_t>(at(2)) << 24 | at(3) << 16 | at(4) << 8 | at(5);
            if (seed_ == 0 || key != KokusanKey(seed_))
                return Refuse(sid, kInvalidKey);
            unlocked_ = true;
            // The positive reply is given 38400, the programming rate, once the key is accepted.
            return Reply(eculink::MakeBytes({PositiveReply(kSecurityAccess), kKokusanSendKey}),
                         38400);
        }
        return Refuse(sid, kSubFunctionNotSupported);
    case kRequestDownload:
        if (!unlocked_)
            return Refuse(sid, kSecurityAccessDenied);
        // A one-shot refusal: it is cleared as it is used, so the next RequestDownload goes on
        // normally, and it is only looked at after the unlock.
        if (refuseDownload != 0) {
            const uint8_t code = refuseDownload;
            refuseDownload = 0;
            return Refuse(sid, code);
        }
        // Only this exact request is accepted; any other bytes are out of range.
        if (request != eculink::MakeBytes({kRequestDownload, 0x00, 0x80, 0x00, 0x01, 0xFF, 0xFF}))
            return Refuse(sid, kRequestOutOfRange);
        // The download request erases the whole program.
        flash_.erase(kFlashBase, kFlashSize);
        // From here on the controller counts as erased, so non-programming services are refused
        // until a transfer exit passes its check.
        erased_ = true;
        downloading_ = true;
        highestWritten_ = kFlashBase;
        return Reply(eculink::MakeBytes({PositiveReply(kRequestDownload)}));
    case kTransferData: {
        if (!downloading_ || request.size() < 5)
            return Refuse(sid, kRequestSequenceError);
        // The layout is the service byte, n data bytes, then a 3-byte address at the end. A size
        // of at least 5 ensures at least one data byte; for example, 36 AA BB 00 80 10 gives n 2
        // and address 0x008010.
        const std::size_t n = request.size() - 4;
        const uint32_t address =
            static_cast<uint32_t>(at(n + 1)) << 16 | at(n + 2) << 8 | at(n + 3);
        // When program refuses the range, highestWritten_ stays as it was.
        if (!flash_.program(address, request.substr(1, n)))
            return Refuse(sid, kRequestOutOfRange);
        highestWritten_ = std::max(highestWritten_, address + static_cast<uint32_t>(n));
        return Reply(eculink::MakeBytes({PositiveReply(kTransferData)}));
    }
    case kRequestTransferExit: {
        if (!downloading_ || request.size() != 5)
            return Refuse(sid, kRequestSequenceError);
        // Cleared before the check, so a failed check needs a new RequestDownload, and with it a
        // new erase.
        downloading_ = false;
        // The check covers the flash from 8000 to the end of the last 4 KiB block written.
        const uint32_t end = (highestWritten_ + 0xFFF) & ~0xFFFu;
        const uint32_t crc = flash_.crc(kFlashBase, end - kFlashBase);
        const uint32_t target =
            static_cast<uint32_t>(at(1)) << 24 | at(2) << 16 | at(3) << 8 | at(4);
        // A mismatch leaves erased_ set, so the controller keeps refusing its normal services.
        if (crc != target)
            return Refuse(sid, kGeneralProgrammingFailure);
        erased_ = false;
        return Reply(eculink::MakeBytes({PositiveReply(kRequestTransferExit)}));
    }
    default:
        return std::nullopt;
    }
}

} // namespace ecusim
