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
    const Exchange request = t_.isoSendCommand(kwp_.RequestSeed);
    const Bytes& seed = request.reply;
    if (!request.positive() || seed.size() < 4 ||
        seed.substr(0, 2) != MakeBytes({PositiveReply(kSecurityAccess), kKokusanRequestSeed}))
        return false;
    const auto seed16 =
        static_cast<uint16_t>(static_cast<uint8_t>(seed[2]) << 8 | static_cast<uint8_t>(seed[3]));
    t_.waitFor(50);
    return t_.isoSendCommand(kwp_.SendKey + Be32(KokusanKey(seed16))).positive();
}

void KokusanFlash::doKokusanIdent() {
    t_.logIt("%% Entering doKokusanIdent...");
    InitKwpCommands(kwp_, t_.ecuDevice);
    t_.timing = kKokusanFlashTiming;
    t_.objBoschECU->ResetIdInfo();
    bool started = true;
    if (t_.lastEcuStatus != ecuCommOK) {
        t_.doFastInit();
        const Exchange start = t_.isoSendCommand(kwp_.StartCommunication);
        started = start.replied() && start.reply.size() > 1 && start.byte(1) == kKeyApplication;
    }
    const Exchange ident = t_.isoSendCommand(MakeBytes({kReadEcuIdentification, kKokusanHardware}));
    if (!ident.replied() || !started) {
        notify(flashFailedPrep);
        return;
    }
    auto& id = t_.wide.ECU_IdInfo;
    id[2] =
        ident.reply == MakeBytes({kNegativeResponse, kReadEcuIdentification, kServiceNotSupported})
            ? "EC8201"
            : ident.reply.substr(1);
    id[1] = "Worked";
    id[0].clear();
    notify(flashReady);
}

void KokusanFlash::doKokusanInit() {
    t_.logIt("%% Entering doKokusanInit...");
    t_.tmrWatchDog->setEnabled(false);
    t_.timing = kKokusanFlashTiming;
    t_.flash.writeBlockCount = 0;
    t_.flash.packetNum = 0;
    t_.message.sentDataPackets = 0;
    t_.flash.segCRC32 = 0xFFFFFFFFu;
    t_.flash.ecuFlashBase = 0x8000;
    t_.wide.gFlashAbort = false;
    const auto start = wakeUntilReply(
        "doKokusanInit", "%% KokusanInit terminated during StartComms, due to FlashABORT flag! %%");
    if (!start) {
        if (t_.wide.gFlashAbort)
            t_.tmrWatchDog->setEnabled(true);
        else
            notify(flashFailedPrep);
        return;
    }
    const uint8_t key = start->byte(1);
    const Exchange ident = t_.isoSendCommand(MakeBytes({kReadEcuIdentification, kKokusanHardware}));
    if (key != kKeyApplication) {
        refuseKeyByte(key, ident.reply);
        return;
    }
    t_.statusNotify(ecuCableDetected);
    for (int i = 0; i < 10; ++i) {
        t_.waitFor(1000);
        t_.isoSendCommand(kwp_.TesterPresent);
        if (t_.wide.gFlashAbort)
            return;
    }
    if (!securityAccessKokusan()) {
        notify(flashFailedUnlock);
        return;
    }
    t_.logIt("!! ECU unlocked, changing baudRate to 38400");
    t_.overrideBaudrate(38400);
    if (t_.wide.gFlashAbort)
        return;
    const Exchange download = t_.isoSendCommand(kwp_.RequestDownload);
    if (download.positive()) {
        notify(flashReady);
        return;
    }
    const int code = ResponseCode(download.reply);
    notify(code == kKokusanLowBattery
               ? flashFailedLowBatt
               : (code == kKokusanNoProgrammingEnable ? flashFailedNoPE : flashFailedErase));
}

void KokusanFlash::doKokusanWrite() {
    ++t_.flash.writeBlockCount;
    t_.logIt("-- about to accumulate running CRC32, prev segCRC32=" + HexNumber(t_.flash.segCRC32));
    t_.logIt("Got " + std::to_string(t_.flash.ecuFlashData.size()) +
             " bytes of binary data from Client=");
    t_.flash.segCRC32 = AddCrc32S(t_.flash.ecuFlashData, t_.flash.segCRC32);
    for (std::size_t k = 0; k < 32; ++k, t_.flash.ecuFlashBase += kPacketSize) {
        const Bytes data = k * kPacketSize < t_.flash.ecuFlashData.size()
                               ? t_.flash.ecuFlashData.substr(k * kPacketSize, kPacketSize)
                               : Bytes{};
        ++t_.flash.packetNum;
        if (t_.wide.gFlashAbort) {
            t_.logIt("&& Forced FlashWrite termination on FlashABort request!");
            notify(flashFailedWrite);
            return;
        }
        if (data.find_first_not_of('\xFF') == Bytes::npos) {
            t_.logIt("!! Skipping packet #" + std::to_string(t_.flash.packetNum) +
                     " (all FFs), at address: " + HexNumber(t_.flash.ecuFlashBase));
            continue;
        }
        // Each packet carries its 24-bit flash address after the data.
        const Exchange transfer =
            t_.isoSendCommand(kwp_.TransferData + data + Be32(t_.flash.ecuFlashBase).substr(1));
        const ExchangeStatus status = transfer.status;
        if (status == statusPositive)
            continue;
        if (status == statusNoEcho && transfer.reply == MakeBytes({PositiveReply(kTransferData)})) {
            t_.logIt("++ ECU reply TimedOut, but we recovered");
            continue;
        }
        t_.logIt("** TransferData FAILED, reply was " + HexDump(transfer.reply) +
                 ", result=" + std::to_string(status));
        notify(flashFailedWrite);
        t_.flash.ecuFlashBase += kPacketSize;
        return;
    }
    notify(flashReady);
}

void KokusanFlash::doKokusanVerify() {
    // The controller checks its flash against the image's checksum.
    const Exchange exit = t_.isoSendCommand(kwp_.RequestTransferExit +
                                            Be32(static_cast<uint32_t>(t_.flash.ecuChecksum)));
    notify(exit.positive() ? flashReady : flashFailedVerify);
    t_.isoSendCommand(kwp_.StopCommunication);
}

} // namespace eculink
