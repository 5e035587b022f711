// SPDX-License-Identifier: GPL-3.0-or-later
#include "kokusan_flash.h"

#include "cls_ecu2000.h"
#include "crc32.h"
#include "kwp_ids.h"
#include "kwp_security.h"

namespace eculink {

using namespace kwp;

namespace {

// The link timing while the Kokusan flash is prepared and programmed.
constexpr LinkTiming kKokusanFlashTiming{.p2Min = 0,
                                         .p2Max = 12,
                                         .p3Min = 2,
                                         .p3Max = 10,
                                         .p4Min = 0,
                                         .repeatDelay = 40,
                                         .longWait = 300};

} // namespace

bool KokusanFlash::securityAccessKokusan() {
    const Exchange request = parts_.link.isoSendCommand(kwp_.RequestSeed);
    const Bytes& seed = request.reply;
    // The seed reply must be positive and at least 4 bytes long, and it must start with the
    // positive SecurityAccess byte and the Kokusan seed sub-function. Bytes 2..3 are the seed,
    // high byte first, for example 12 34 gives 0x1234.
    if (!request.positive() || seed.size() < 4 ||
        seed.substr(0, 2) != MakeBytes({PositiveReply(kSecurityAccess), kKokusanRequestSeed}))
        return false;
    const auto seed16 =
        static_cast<uint16_t>(static_cast<uint8_t>(seed[2]) << 8 | static_cast<uint8_t>(seed[3]));
    parts_.link.waitFor(50);
    // Unlocking succeeds only when the key message, SendKey followed by the 4-byte Be32 of the
    // key, gets a positive reply.
    return parts_.link.isoSendCommand(kwp_.SendKey + Be32(KokusanKey(seed16))).positive();
}

void KokusanFlash::doKokusanIdent() {
    parts_.link.logIt("%% Entering doKokusanIdent...");
    InitKwpCommands(kwp_, parts_.session.device);
    parts_.timing = kKokusanFlashTiming;
    parts_.link.client().ResetIdInfo();
    bool started = true;
    // The controller is woken only when the session is not already in CommOK. It then counts as
    // started only when key byte 1 is the application key.
    if (parts_.session.lastStatus != ecuCommOK) {
        parts_.link.doFastInit();
        const Exchange start = parts_.link.isoSendCommand(kwp_.StartCommunication);
        started = start.replied() && start.reply.size() > 1 && start.byte(1) == kKeyApplication;
    }
    const Exchange ident =
        parts_.link.isoSendCommand(MakeBytes({kReadEcuIdentification, kKokusanHardware}));
    // The identification is asked for even after a failed start, but either failure ends the step
    // with flashFailedPrep.
    if (!ident.replied() || !started) {
        notify(flashFailedPrep);
        return;
    }
    auto& id = parts_.server.ECU_IdInfo;
    id[2] =
        ident.reply == MakeBytes({kNegativeResponse, kReadEcuIdentification, kServiceNotSupported})
            ? "EC8201"
            : ident.reply.substr(1);
    id[1] = "Worked";
    id[0].clear();
    notify(flashReady);
}

void KokusanFlash::doKokusanInit() {
    parts_.link.logIt("%% Entering doKokusanInit...");
    // The watchdog is off for the whole job, so it cannot restart the link during programming. An
    // abort during the wake-up turns it back on, while an abort after that returns with it still
    // off.
    parts_.watchdog.setEnabled(false);
    parts_.timing = kKokusanFlashTiming;
    parts_.flash.writeBlockCount = 0;
    parts_.flash.packetNum = 0;
    parts_.message.sentDataPackets = 0;
    // The CRC starts at FFFFFFFF as AddCrc32S needs, and the flash address starts at 0x8000.
    parts_.flash.segCRC32 = 0xFFFFFFFFu;
    parts_.flash.ecuFlashBase = 0x8000;
    // The abort flag is cleared so an earlier abort does not end this job.
    parts_.server.gFlashAbort = false;
    const auto start = wakeUntilReply(
        "doKokusanInit", "%% KokusanInit terminated during StartComms, due to FlashABORT flag! %%");
    if (!start) {
        if (parts_.server.gFlashAbort)
            parts_.watchdog.setEnabled(true);
        else
            notify(flashFailedPrep);
        return;
    }
    const uint8_t key = start->byte(1);
    const Exchange ident =
        parts_.link.isoSendCommand(MakeBytes({kReadEcuIdentification, kKokusanHardware}));
    if (key != kKeyApplication) {
        refuseKeyByte(key, ident.reply);
        return;
    }
    parts_.link.statusNotify(ecuCableDetected);
    // About ten seconds of TesterPresent, one per second, keep the session open. The abort flag is
    // checked after each, and an abort returns with no notice to the client.
    for (int i = 0; i < 10; ++i) {
        parts_.link.waitFor(1000);
        parts_.link.isoSendCommand(kwp_.TesterPresent);
        if (parts_.server.gFlashAbort)
            return;
    }
    if (!securityAccessKokusan()) {
        notify(flashFailedUnlock);
        return;
    }
    parts_.link.logIt("!! ECU unlocked, changing baudRate to 38400");
    parts_.link.overrideBaudrate(38400);
    if (parts_.server.gFlashAbort)
        return;
    const Exchange download = parts_.link.isoSendCommand(kwp_.RequestDownload);
    if (download.positive()) {
        notify(flashReady);
        return;
    }
    // A failed RequestDownload is told apart by its response code: low battery, no programming
    // enable, or otherwise erase.
    const int code = ResponseCode(download.reply);
    notify(code == kKokusanLowBattery
               ? flashFailedLowBatt
               : (code == kKokusanNoProgrammingEnable ? flashFailedNoPE : flashFailedErase));
}

// One call sends one block of ecuFlashData as up to 32 packets of 128 bytes, that is 4096 bytes.
// The block is added to the CRC before any packet is sent.
void KokusanFlash::doKokusanWrite() {
    ++parts_.flash.writeBlockCount;
    parts_.link.logIt("-- about to accumulate running CRC32, prev segCRC32=" +
                      HexNumber(parts_.flash.segCRC32));
    parts_.link.logIt("Got " + std::to_string(parts_.flash.ecuFlashData.size()) +
                      " bytes of binary data from Client=");
    parts_.flash.segCRC32 = AddCrc32S(parts_.flash.ecuFlashData, parts_.flash.segCRC32);
    // The address advances by 128 for every k, including skipped packets and packets past the
    // data's end.
    for (std::size_t k = 0; k < 32; ++k, parts_.flash.ecuFlashBase += kPacketSize) {
        const Bytes data = k * kPacketSize < parts_.flash.ecuFlashData.size()
                               ? parts_.flash.ecuFlashData.substr(k * kPacketSize, kPacketSize)
                               : Bytes{};
        ++parts_.flash.packetNum;
        if (parts_.server.gFlashAbort) {
            parts_.link.logIt("&& Forced FlashWrite termination on FlashABort request!");
            notify(flashFailedWrite);
            return;
        }
        // Empty packets also match this test, so a 1000-byte block sends 8 packets (7 full and one
        // of 104 bytes) and skips 24, yet the address still moves on by 4096.
        if (data.find_first_not_of('\xFF') == Bytes::npos) {
            parts_.link.logIt("!! Skipping packet #" + std::to_string(parts_.flash.packetNum) +
                              " (all FFs), at address: " + HexNumber(parts_.flash.ecuFlashBase));
            continue;
        }
        // Each packet carries its 24-bit flash address after the data.
        const Exchange transfer = parts_.link.isoSendCommand(
            kwp_.TransferData + data + Be32(parts_.flash.ecuFlashBase).substr(1));
        const ExchangeStatus status = transfer.status;
        if (status == statusPositive)
            continue;
        // A lone positive TransferData reply counts as success even when the status is
        // statusNoEcho.
        if (status == statusNoEcho && transfer.reply == MakeBytes({PositiveReply(kTransferData)})) {
            parts_.link.logIt("++ ECU reply TimedOut, but we recovered");
            continue;
        }
        parts_.link.logIt("** TransferData FAILED, reply was " + HexDump(transfer.reply) +
                          ", result=" + std::to_string(status));
        notify(flashFailedWrite);
        // The return skips the loop's increment, so this keeps the address moving past the failed
        // packet, as a finished packet would.
        parts_.flash.ecuFlashBase += kPacketSize;
        return;
    }
    notify(flashReady);
}

// The 32-bit image checksum goes with RequestTransferExit, and the result decides ready or failed
// verification. StopCommunication is sent afterwards in both cases, and its reply is ignored.
void KokusanFlash::doKokusanVerify() {
    // The controller checks its flash against the image's checksum.
    const Exchange exit = parts_.link.isoSendCommand(
        kwp_.RequestTransferExit + Be32(static_cast<uint32_t>(parts_.flash.ecuChecksum)));
    notify(exit.positive() ? flashReady : flashFailedVerify);
    parts_.link.isoSendCommand(kwp_.StopCommunication);
}

} // namespace eculink
