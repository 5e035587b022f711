// SPDX-License-Identifier: GPL-3.0-or-later
#include "kwp_ids.h"
#include "kwp_security.h"
#include "weber_controller.h"

namespace ecusim {

using namespace eculink;
using namespace eculink::kwp;

// Programming as the boot loader of a Weber-11 or Weber-M7 does it: a programming session
// at 57600 baud, seed and key, page erase by routine, download, transfer, segment CRC check.
std::optional<std::vector<Answer>> WeberController::answerProgramming(const Bytes& request,
                                                                      int64_t nowMs) {
    // The steps depend on each other in order: the programming session enables seed and key, and
    // the key's unlock enables the routines and the download. TransferData and TransferExit need
    // an open download. Services outside programming return nullopt.
    const auto sid = static_cast<uint8_t>(request[0]);
    auto at = [&](std::size_t i) {
        return i < request.size() ? static_cast<uint8_t>(request[i]) : uint8_t{0};
    };
    switch (sid) {
    // Any other session type is refused. The positive reply is passed 57600, the programming baud
    // rate.
    case kStartDiagnosticSession:
        if (at(1) != kProgrammingSession)
            return Refuse(sid, kSubFunctionNotSupported);
        programmingSession_ = true;
        return Reply(
            eculink::MakeBytes({PositiveReply(kStartDiagnosticSession), kProgrammingSession}),
            57600);
    case kAccessTimingParameters:
        if (!programmingSession_)
            return Refuse(sid, kConditionsNotCorrect);
        return Reply(eculink::MakeBytes({PositiveReply(kAccessTimingParameters), at(1)}));
    case kSecurityAccess:
        if (!programmingSession_)
            return Refuse(sid, kConditionsNotCorrect);
        // A seed needs byte 2 to be zero and the rest of the request to equal kWeberAccessWord
        // exactly.
        if (at(1) == kWeberRequestSeed) {
            // A request cut short is refused like a wrong access word, never read past.
            if (request.size() < 3 || at(2) != 0x00 ||
                request.compare(3, Bytes::npos, kWeberAccessWord) != 0)
                return Refuse(sid, kSecurityAccessDenied);
            // ORing in bit 0 makes the seed odd and never zero, so seed_ == 0 can only mean that
            // no seed was ever issued. The seed is sent most significant byte first.
            seed_ = static_cast<uint32_t>(nowMs * 2654435761u) | 1u;
            return Reply(eculink::MakeBytes(
                {PositiveReply(kSecurityAccess), kWeberRequestSeed, static_cast<int>(seed_ >> 24),
                 static_cast<int>((seed_ >> 16) & 0xFF), static_cast<int>((seed_ >> 8) & 0xFF),
                 static_cast<int>(seed_ & 0xFF)}));
        }
        // The key must be exactly four bytes after the subfunction. seed_ is not cleared, so a
        // wrong key can be retried against the same seed.
        if (at(1) == kWeberSendKey && request.size() == 6) {
            if (seed_ == 0 || eculink::ReadBe32(request, 2) != WeberKey(seed_))
                return Refuse(sid, kInvalidKey);
            unlocked_ = true;
            return Reply(eculink::MakeBytes({PositiveReply(kSecurityAccess), kWeberSendKey}));
        }
        return Refuse(sid, kSubFunctionNotSupported);
    case kStartRoutine:
    case kRequestRoutineResults: {
        if (!unlocked_)
            return Refuse(sid, kSecurityAccessDenied);
        const bool start = sid == kStartRoutine;
        if (at(1) == kRoutineErase) {
            if (!start)
                return nowMs < eraseDoneMs_
                           ? Refuse(sid, kRoutineNotComplete)
                           : Reply(eculink::MakeBytes(
                                 {PositiveReply(kRequestRoutineResults), kRoutineErase}));
            const uint8_t first = at(2);
            const uint8_t last = at(5);
            // Bytes 2 and 5 give the first and last page, and bytes 3..4 are ignored. For example,
            // pages 0x80..0x83 erase 0x40000 bytes from 0x800000, and the results are ready 4 *
            // 150 = 600 ms later.
            if (first < 0x80 || last > 0x87 || last < first)
                return Refuse(sid, kRequestOutOfRange);
            flash_->erase(static_cast<uint32_t>(first) << 16,
                          static_cast<uint32_t>(last - first + 1) * kPageSize);
            // With a page erased the application is incomplete: from now on the boot code
            // runs, also after a lost link, until the last segment is confirmed.
            bootMode_ = true;
            eraseDoneMs_ = nowMs + kEraseMsPerPage * (last - first + 1);
            return Reply(eculink::MakeBytes({PositiveReply(kStartRoutine), kRoutineErase}));
        }
        if (at(1) == kRoutineCheckSegment) {
            if (!start)
                return segmentConfirmed_
                           ? Reply(eculink::MakeBytes(
                                 {PositiveReply(kRequestRoutineResults), kRoutineCheckSegment}))
                           : Refuse(sid, kGeneralProgrammingFailure);
            const uint8_t first = at(2);
            const uint8_t last = at(5);
            // The expected CRC is big-endian in bytes 8..11, checked over the whole page range. A
            // mismatch is not refused here; only the later results request reports it.
            if (request.size() != 12 || first < 0x80 || last > 0x87 || last < first)
                return Refuse(sid, kRequestOutOfRange);
            const uint32_t crc = flash_->crc(static_cast<uint32_t>(first) << 16,
                                             static_cast<uint32_t>(last - first + 1) * kPageSize);
            segmentConfirmed_ = crc == eculink::ReadBe32(request, 8);
            // The last segment confirmed: the application is complete again.
            if (segmentConfirmed_ && first == 0x81 && last == 0x81)
                bootMode_ = false;
            return Reply(eculink::MakeBytes({PositiveReply(kStartRoutine), kRoutineCheckSegment}));
        }
        return Refuse(sid, kSubFunctionNotSupported);
    }
    case kRequestDownload: {
        if (!unlocked_)
            return Refuse(sid, kSecurityAccessDenied);
        // Bytes 1..3 give the address and byte 5 the length in 64 KiB pages. For example, 80 00 00
        // xx 02 opens 0x800000 to 0x820000.
        const uint32_t address = static_cast<uint32_t>(at(1)) << 16 | at(2) << 8 | at(3);
        const uint32_t length = static_cast<uint32_t>(at(5)) * kPageSize;
        if (request.size() != 8 || !flash_->contains(address, length))
            return Refuse(sid, kRequestOutOfRange);
        downloadAddress_ = address;
        downloadEnd_ = address + length;
        return Reply(eculink::MakeBytes({PositiveReply(kRequestDownload)}));
    }
    case kTransferData: {
        const Bytes data = request.substr(1);
        // downloadEnd_ == 0 means no download is open. Blocks are written one after another, and a
        // block that would pass the end of the download is refused.
        if (downloadEnd_ == 0 || downloadAddress_ + data.size() > downloadEnd_)
            return Refuse(sid, kRequestSequenceError);
        flash_->program(downloadAddress_, data);
        downloadAddress_ += static_cast<uint32_t>(data.size());
        programmedThisSession_ = true;
        return Reply(eculink::MakeBytes({PositiveReply(kTransferData)}));
    }
    case kRequestTransferExit:
        if (downloadEnd_ == 0)
            return Refuse(sid, kRequestSequenceError);
        // Closing the download makes any further TransferData fail until a new RequestDownload.
        downloadEnd_ = 0;
        return Reply(eculink::MakeBytes({PositiveReply(kRequestTransferExit)}));
    default:
        return std::nullopt;
    }
}

} // namespace ecusim
