#include "flash_common.h"

#include "cls_ecu2000.h"

namespace eculink {

void FlashCommon::notify(FlashModes mode) {
    t_.objBoschECU->NotifyFlashStatus(mode);
}

std::optional<Exchange> FlashCommon::wakeUntilReply(const std::string& from,
                                                    const std::string& abortNote) {
    for (int attempt = 0; attempt < kWakeAttempts; ++attempt) {
        if (t_.wide.gFlashAbort) {
            if (!abortNote.empty())
                t_.logIt(abortNote);
            return std::nullopt;
        }
        t_.waitFor(200);
        t_.logIt("$$ calling DoFastInit, from " + from);
        t_.doFastInit();
        Exchange start = t_.isoSendCommand(kwp_.StartCommunication);
        if (start.replied())
            return start;
    }
    // A cable pulled during programming must end the step, not hold it for ever.
    t_.logIt("** No answer to StartComms after " + std::to_string(kWakeAttempts) +
             " wake-ups, in " + from);
    return std::nullopt;
}

void FlashCommon::refuseKeyByte(uint8_t key, const Bytes& ecuId) {
    notify(flashFailedPrep);
    t_.msgBoxDebug("StartComms failed, with unexpected keyByte1=" + Hex2(key) +
                       "\nEcuID = " + HexDump(ecuId),
                   " Error in CommServer");
}

void FlashCommon::doFlashAbort() {
    t_.wide.gFlashAbort = false;
    if (t_.objBoschECU->ecuFlashMode != flashIdle) {
        t_.logIt("!! NotifyClient returning to IdleMode, then Do5BaudInit restart");
        notify(flashIdle);
        t_.logIt("Lighting off Do5BaudInit, in doFlashAbort");
        t_.do5BaudInit();
    } else {
        t_.logIt("!! flashAbort reached CommServer; skipped because flashIdle");
    }
}

} // namespace eculink
