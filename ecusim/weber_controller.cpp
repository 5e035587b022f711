// SPDX-License-Identifier: GPL-3.0-or-later
#include "weber_controller.h"

#include "engine_model.h"
#include "kwp_ids.h"
#include "live_data_layout.h"

#include <algorithm>
#include <string_view>

namespace ecusim {

using namespace eculink;
using namespace eculink::kwp;

namespace {

// Sets the text to exactly size bytes, padding with spaces or cutting off the tail, so each
// identification field has a fixed width and the next field starts at a fixed offset.
Bytes padded(std::string text, std::size_t size) {
    text.resize(size, ' ');
    return text;
}

// Only the first kWeberCalibrationSize characters are copied into the memory image, with no
// terminator.
const char* const kCalibrationId = "TOLVAR-SIM-CAL01";
const std::string_view kDelphiEndModel = "TM650-E3";
const std::string_view kDelphiBaseModel = "DLP-MT05 BASE";

} // namespace

// Only Weber-11 and Weber-M7 get a flash image, so only they answer the programming services. Each
// model stores its two faults in its own byte layout, and its freeze-frame code is set to match.
WeberController::WeberController(ecuDevices model, bool bootMode)
    : model_(model), bootMode_(bootMode) {
    if (model_ == ecuWeber11 || model_ == ecuWeberM7)
        flash_.emplace(kFlashBase, kFlashSize, FactoryImage(kFlashSize, model_));
    // A current throttle-sensor fault and a historic oxygen-sensor fault.
    if (model_ == ecuWeberM7) {
        faults = {{0x01, 0x22, 0x60}, {0x01, 0x35, 0x20}};
        own.freezeFrameCode = 0x0122;
    } else if (model_ == ecuDelphi) {
        faults = {{0x22, 0x01, 0x60}, {0x35, 0x01, 0x20}};
        own.freezeFrameCode = 0x0122;
    } else {
        faults = {{0x01, 0x12, 0x22}, {0x01, 0x35, 0x01}};
        own.freezeFrameCode = 0x1202;
    }
    // The first, current fault is kept here so that reading the codes can add it back after a
    // clear.
    throttleFault_ = faults.front();
}

// Weber-11 and Delphi frames are built big-endian; the other models get the opposite byte order
// from BuildFrame.
bool WeberController::bigEndian() const {
    return model_ == ecuWeber11 || model_ == ecuDelphi;
}

// Weber-7A and Weber-11 offset the frame number by kWeberFrameBase, while M7 and Delphi use the
// bare number, so their frame 1 is read with identifier 1.
uint8_t WeberController::frameIdentifier(int number) const {
    return static_cast<uint8_t>(
        model_ == ecuWeber7A || model_ == ecuWeber11 ? number + kWeberFrameBase : number);
}

// Any model not listed below gets an empty reply.
Bytes WeberController::identification() const {
    switch (model_) {
    case ecuWeber7A:
        return eculink::MakeBytes(
                   {PositiveReply(kReadDataByLocalIdentifier), kWeberIdentification}) +
               padded("7A2401 TOLVAR SIM 7A", 24);
    // flash_ is present here because the constructor always creates it for Weber-11. The CRC goes
    // out most significant byte first, and the busy byte uses nowMs_ as stored by the last
    // answer().
    case ecuWeber11: {
        // Bytes 59..62 carry the CRC-32 of the flash in address order; byte 63 stays busy
        // while the controller still computes it after programming.
        const uint32_t crc = flash_->crc(kFlashBase, kFlashSize);
        return eculink::MakeBytes({PositiveReply(kReadEcuIdentification), kWeberIdentification}) +
               padded("ME744-11 1106 TOLVAR SIM WEBER-11", 56) +
               eculink::MakeBytes({static_cast<int>(crc >> 24),
                                   static_cast<int>((crc >> 16) & 0xFF),
                                   static_cast<int>((crc >> 8) & 0xFF),
                                   static_cast<int>(crc & 0xFF), nowMs_ < crcBusyUntilMs_ ? 1 : 0});
    }
    // The reply is 2 header bytes plus 55 + 22 + 32 padded text bytes, 111 bytes in all.
    case ecuWeberM7:
        // The hardware id at position 58, the calibration id at position 80.
        return eculink::MakeBytes(
                   {PositiveReply(kReadDataByLocalIdentifier), kWeberIdentification}) +
               padded("M7 TOLVAR SIM", 55) + padded("M74-7000123", 22) + padded("CAL-M7-0042", 32);
    // Delphi identification carries no text, only the identifier and two fixed bytes.
    case ecuDelphi:
        return eculink::MakeBytes(
            {PositiveReply(kReadDataByLocalIdentifier), kDelphiIdentification, 0x12, 0x07});
    default:
        return {};
    }
}

// Uses the modelled engine state at nowMs, but while base timing runs it overrides the timing. For
// example, at nowMs 2100: 2100 / 700 = 3, 3 % 5 = 3, 3 - 2 = 1, and 1 * 2 = 2, giving 102. Over
// time the value steps through 96..104.
Bytes WeberController::frame(int number, int64_t nowMs) const {
    EngineState engine = EngineAt(nowMs);
    if (baseTiming_) {
        // Held at 10 degrees; the strobe reading wanders by a few tenths.
        constexpr int kBaseTimingDeg10 = 100;
        engine.timingDeg10 = kBaseTimingDeg10 + static_cast<int>((nowMs / 700) % 5 - 2) * 2;
    }
    return BuildFrame(LayoutFamily::Weber, number, engine, own, bigEndian());
}

// Builds a new zero-filled 0x400-byte image on each call, with frames 1 and 2 and the calibration
// id at fixed offsets, then returns the asked slice. answer() has already checked that address +
// count stays within 0x400.
Bytes WeberController::readMemory(uint32_t address, int count, int64_t nowMs) const {
    Bytes memory(0x400, '\0');
    const Bytes f1 = frame(1, nowMs);
    const Bytes f2 = frame(2, nowMs);
    std::copy(f1.begin(), f1.end(), memory.begin() + kWeberFrame1Memory);
    std::copy(f2.begin(), f2.end(), memory.begin() + kWeberFrame2Memory);
    std::copy(kCalibrationId, kCalibrationId + kWeberCalibrationSize,
              memory.begin() + kWeberCalibrationMemory);
    if (model_ == ecuDelphi) {
        std::copy(kDelphiEndModel.begin(), kDelphiEndModel.end(),
                  memory.begin() + kDelphiEndModelMemory);
        std::copy(kDelphiBaseModel.begin(), kDelphiBaseModel.end(),
                  memory.begin() + kDelphiBaseModelMemory);
    }
    return memory.substr(address, static_cast<std::size_t>(count));
}

// A new session drops the programming session, the unlock and any open download, so the tester
// must start over. bootMode_, seed_ and the flash contents are kept.
void WeberController::onSessionStart() {
    programmingSession_ = false;
    unlocked_ = false;
    downloadEnd_ = 0;
    programmedThisSession_ = false;
}

// request must hold at least the service byte. at() yields 0 past the end, so short requests
// compare as zeros instead of reading out of bounds.
std::vector<Answer> WeberController::answer(const Bytes& request, int64_t nowMs) {
    nowMs_ = nowMs;
    const auto sid = static_cast<uint8_t>(request[0]);
    auto at = [&](std::size_t i) {
        return i < request.size() ? static_cast<uint8_t>(request[i]) : uint8_t{0};
    };
    // Identification is answered only for an exact match with this model's service and identifier
    // pair.
    const Bytes identRequest =
        model_ == ecuWeber11
            ? eculink::MakeBytes({kReadEcuIdentification, kWeberIdentification})
            : (model_ == ecuDelphi
                   ? eculink::MakeBytes({kReadDataByLocalIdentifier, kDelphiIdentification})
                   : eculink::MakeBytes({kReadDataByLocalIdentifier, kWeberIdentification}));
    switch (sid) {
    case kStartCommunication:
        baseTiming_ = false;
        // Key byte EF: the application runs; DF: the boot code waits for a program.
        return {{eculink::MakeBytes({PositiveReply(kStartCommunication),
                                     bootMode_ ? kKeyBootCode : kKeyApplication, kKeyByte2})}};
    case kStopCommunication:
        // A session that wrote flash starts the CRC busy window when it stops. For example, a stop
        // at 10000 ms keeps the identification busy byte at 1 until 13000 ms.
        if (programmedThisSession_)
            crcBusyUntilMs_ = nowMs + kCrcBusyMs;
        return {{eculink::MakeBytes({PositiveReply(kStopCommunication)})}};
    case kTesterPresent:
        return {{eculink::MakeBytes({PositiveReply(kTesterPresent)})}};
    default:
        break;
    }
    // In boot mode, identification returns only the echoed identifier and two zero bytes.
    if (request == identRequest) {
        if (!bootMode_)
            return {{identification()}};
        return {{eculink::MakeBytes({PositiveReply(sid), at(1), 0x00, 0x00})}};
    }
    // Only the exact two-byte request counts. If it is refused because of boot mode, a programming
    // session or a Delphi model, it falls through to the handlers below.
    const bool baseTimingRoutine = (sid == kStartRoutine || sid == kStopRoutine) &&
                                   request.size() == 2 && at(1) == kRoutineBaseTiming;
    if (baseTimingRoutine && !bootMode_ && !programmingSession_ && model_ != ecuDelphi) {
        baseTiming_ = sid == kStartRoutine;
        return {{eculink::MakeBytes({PositiveReply(sid), kRoutineBaseTiming})}};
    }
    // answerProgramming returns nullopt for services it does not handle, and those continue below.
    // Services it does handle never reach the boot-mode refusal.
    if (flash_) {
        if (auto programming = answerProgramming(request, nowMs))
            return *programming;
    }
    if (bootMode_)
        return {{Negative(sid, kServiceNotSupported)}};

    // The identifier is matched against frames 1 and 2. For example, Weber-7A with identifier
    // kWeberFrameBase + 2 reads frame 2.
    if (sid == kReadDataByLocalIdentifier && request.size() == 2) {
        const uint8_t id = at(1);
        int number = 0;
        for (int n = 1; n <= 2; ++n)
            if (frameIdentifier(n) == id)
                number = n;
        // The Delphi keep-alive asks with the Weber identifier of frame 1.
        if (model_ == ecuDelphi && id == kWeberKeepAlive)
            number = 1;
        if (number == 0)
            return {{Negative(sid, kRequestOutOfRange)}};
        return {{eculink::MakeBytes({PositiveReply(kReadDataByLocalIdentifier), id}) +
                 frame(number, nowMs)}};
    }
    // The address is 24 bits from bytes 1..3 and the count is byte 4. For example, address 0x3FF
    // with count 2 ends at 0x401 and is refused.
    if (sid == kReadMemoryByAddress && request.size() == 5) {
        const uint32_t address = (at(1) << 16) | (at(2) << 8) | at(3);
        const int count = at(4);
        if (count == 0 || count > kMaxReadCount || address + static_cast<uint32_t>(count) > 0x400)
            return {{Negative(sid, kRequestOutOfRange)}};
        return {{eculink::MakeBytes({PositiveReply(kReadMemoryByAddress)}) +
                 readMemory(address, count, nowMs)}};
    }
    // Each model has its own read-codes request. The reply is a count byte followed by three bytes
    // per fault.
    const bool readCodes =
        (model_ == ecuWeber7A || model_ == ecuWeber11)
            ? request == eculink::MakeBytes({kReadStatusOfDtc, kAllGroups, 0x00})
        : model_ == ecuWeberM7
            ? request == eculink::MakeBytes({kReadDtcByStatus, 0x00, kAllGroups, 0x00})
            : request == eculink::MakeBytes({kReadDtcByStatus, 0x00, 0x00, 0x00});
    if (readCodes) {
        // Needs an earlier clear, at least kNewBlipAfterMs since that clear, and a throttle value
        // of at least kBlipThrottlePct10 when the codes are read. Resetting clearedAtMs_ allows
        // only one re-add per clear. For example, a clear at 5000 followed by a read at 8000 with
        // the throttle high appends the fault.
        if (clearedAtMs_ && nowMs - *clearedAtMs_ >= kNewBlipAfterMs &&
            EngineAt(nowMs).throttlePct10 >= kBlipThrottlePct10) {
            faults.push_back(throttleFault_);
            clearedAtMs_.reset();
        }
        Bytes reply = eculink::MakeBytes({PositiveReply(sid), static_cast<uint8_t>(faults.size())});
        for (const auto& f : faults)
            reply += eculink::MakeBytes({f.b1, f.b2, f.status});
        return {{reply}};
    }
    const Bytes clearCodes =
        model_ == ecuDelphi ? eculink::MakeBytes({kClearDiagnosticInformation, 0x00, 0x00})
                            : eculink::MakeBytes({kClearDiagnosticInformation, kAllGroups, 0x00});
    // The positive reply echoes the group bytes of the request.
    if (request == clearCodes) {
        faults.clear();
        clearedAtMs_ = nowMs;
        return {
            {eculink::MakeBytes({PositiveReply(kClearDiagnosticInformation)}) + request.substr(1)}};
    }
    // Byte 1 is the test number and bytes 2..3 the start or stop pattern. Stopping sets
    // lastActiveTest to 0, and the reply echoes the request.
    if (sid == kInputOutputControl && request.size() == 4) {
        const uint8_t test = at(1);
        if (test < kActiveTestFirst || test > kActiveTestLast)
            return {{Negative(sid, kRequestOutOfRange)}};
        if (at(2) == kStartTest[0] && at(3) == kStartTest[1])
            lastActiveTest = test;
        else if (at(2) == kStopTest[0] && at(3) == kStopTest[1])
            lastActiveTest = 0;
        else
            return {{Negative(sid, kSubFunctionNotSupported)}};
        return {{eculink::MakeBytes({PositiveReply(kInputOutputControl)}) + request.substr(1)}};
    }
    return {{Negative(sid, kServiceNotSupported)}};
}

} // namespace ecusim
