#include "kwp_security.h"
#include "weber_controller.h"

namespace ecusim {

using namespace eculink;

// Programming as the boot loader of a Weber-11 or Weber-M7 does it: a programming session
// at 57600 baud, seed and key, page erase by routine, download, transfer, segment CRC check.
std::optional<std::vector<Answer>> WeberController::answerProgramming(const Bytes& request,
                                                                      int64_t nowMs) {
    const auto sid = static_cast<uint8_t>(request[0]);
    auto at = [&](std::size_t i) {
        return i < request.size() ? static_cast<uint8_t>(request[i]) : uint8_t{0};
    };
    switch (sid) {
    case 0x10:
        if (at(1) != 0x85)
            return Refuse(sid, 0x12);
        programmingSession_ = true;
        return Reply(eculink::MakeBytes({0x50, 0x85}), 57600);
    case 0x83:
        if (!programmingSession_)
            return Refuse(sid, 0x22);
        return Reply(eculink::MakeBytes({0xC3, at(1)}));
    case 0x27:
        if (!programmingSession_)
            return Refuse(sid, 0x22);
        if (at(1) == 0x81) {
            if (request.substr(3) != kWeberAccessWord || at(2) != 0x00)
                return Refuse(sid, 0x33);
            seed_ = static_cast<uint32_t>(nowMs * 2654435761u) | 1u;
            return Reply(eculink::MakeBytes(
                {0x67, 0x81, static_cast<int>(seed_ >> 24), static_cast<int>((seed_ >> 16) & 0xFF),
                 static_cast<int>((seed_ >> 8) & 0xFF), static_cast<int>(seed_ & 0xFF)}));
        }
        if (at(1) == 0x82 && request.size() == 6) {
            if (seed_ == 0 || eculink::ReadBe32(request, 2) != WeberKey(seed_))
                return Refuse(sid, 0x35);
            unlocked_ = true;
            return Reply(eculink::MakeBytes({0x67, 0x82}));
        }
        return Refuse(sid, 0x12);
    case 0x31:
    case 0x33: {
        if (!unlocked_)
            return Refuse(sid, 0x33);
        const bool start = sid == 0x31;
        if (at(1) == 0x02) {
            if (!start)
                return nowMs < eraseDoneMs_ ? Refuse(sid, 0x23)
                                            : Reply(eculink::MakeBytes({0x73, 0x02}));
            const uint8_t first = at(2);
            const uint8_t last = at(5);
            if (first < 0x80 || last > 0x87 || last < first)
                return Refuse(sid, 0x31);
            flash_->erase(static_cast<uint32_t>(first) << 16,
                          static_cast<uint32_t>(last - first + 1) * kPageSize);
            eraseDoneMs_ = nowMs + kEraseMsPerPage * (last - first + 1);
            return Reply(eculink::MakeBytes({0x71, 0x02}));
        }
        if (at(1) == 0x01) {
            if (!start)
                return segmentConfirmed_ ? Reply(eculink::MakeBytes({0x73, 0x01}))
                                         : Refuse(sid, 0x72);
            const uint8_t first = at(2);
            const uint8_t last = at(5);
            if (request.size() != 12 || first < 0x80 || last > 0x87 || last < first)
                return Refuse(sid, 0x31);
            const uint32_t crc = flash_->crc(static_cast<uint32_t>(first) << 16,
                                             static_cast<uint32_t>(last - first + 1) * kPageSize);
            segmentConfirmed_ = crc == eculink::ReadBe32(request, 8);
            // The last segment confirmed: the application is complete again.
            if (segmentConfirmed_ && first == 0x81 && last == 0x81)
                bootMode_ = false;
            return Reply(eculink::MakeBytes({0x71, 0x01}));
        }
        return Refuse(sid, 0x12);
    }
    case 0x34: {
        if (!unlocked_)
            return Refuse(sid, 0x33);
        const uint32_t address = static_cast<uint32_t>(at(1)) << 16 | at(2) << 8 | at(3);
        const uint32_t length = static_cast<uint32_t>(at(5)) * kPageSize;
        if (request.size() != 8 || !flash_->contains(address, length))
            return Refuse(sid, 0x31);
        downloadAddress_ = address;
        downloadEnd_ = address + length;
        return Reply(eculink::MakeBytes({0x74}));
    }
    case 0x36: {
        const Bytes data = request.substr(1);
        if (downloadEnd_ == 0 || downloadAddress_ + data.size() > downloadEnd_)
            return Refuse(sid, 0x24);
        flash_->program(downloadAddress_, data);
        downloadAddress_ += static_cast<uint32_t>(data.size());
        programmedThisSession_ = true;
        return Reply(eculink::MakeBytes({0x76}));
    }
    case 0x37:
        if (downloadEnd_ == 0)
            return Refuse(sid, 0x24);
        downloadEnd_ = 0;
        return Reply(eculink::MakeBytes({0x77}));
    default:
        return std::nullopt;
    }
}

} // namespace ecusim
