// SPDX-License-Identifier: GPL-3.0-or-later
#include "flash_common.h"

#include "cls_ecu2000.h"

namespace eculink {

void FlashCommon::notify(FlashModes mode) {
    parts_.link.client().NotifyFlashStatus(mode);
}

// Each attempt checks the abort flag, waits 200 ms, sends the wake-up pattern and then
// StartCommunication. The first exchange that gets any reply, even a negative one, is returned. An
// abort leaves gFlashAbort set, so callers tell an abort from a lost line by reading it.
std::optional<Exchange> FlashCommon::wakeUntilReply(const std::string& from,
                                                    const std::string& abortNote) {
    for (int attempt = 0; attempt < kWakeAttempts; ++attempt) {
        if (parts_.server.gFlashAbort) {
            if (!abortNote.empty())
                parts_.link.logIt(abortNote);
            return std::nullopt;
        }
        parts_.link.waitFor(200);
        parts_.link.logIt("$$ calling DoFastInit, from " + from);
        parts_.link.doFastInit();
        Exchange start = parts_.link.isoSendCommand(kwp_.StartCommunication);
        if (start.replied())
            return start;
    }
    // A cable pulled during programming must end the step, not hold it for ever.
    parts_.link.logIt("** No answer to StartComms after " + std::to_string(kWakeAttempts) +
                      " wake-ups, in " + from);
    return std::nullopt;
}

void FlashCommon::refuseKeyByte(uint8_t key, const Bytes& ecuId) {
    // The client hears flashFailedPrep before the debug box is shown.
    notify(flashFailedPrep);
    parts_.link.msgBoxDebug("StartComms failed, with unexpected keyByte1=" + Hex2(key) +
                                "\nEcuID = " + HexDump(ecuId),
                            " Error in CommServer");
}

// The abort flag is cleared in every case. The idle notice and the 5-baud restart happen only when
// the client is not idle already, so a repeated abort while idle only clears the flag.
void FlashCommon::doFlashAbort() {
    parts_.server.gFlashAbort = false;
    if (parts_.link.client().ecuFlashMode != flashIdle) {
        parts_.link.logIt("!! NotifyClient returning to IdleMode, then Do5BaudInit restart");
        notify(flashIdle);
        parts_.link.logIt("Lighting off Do5BaudInit, in doFlashAbort");
        parts_.link.do5BaudInit();
    } else {
        parts_.link.logIt("!! flashAbort reached CommServer; skipped because flashIdle");
    }
}

} // namespace eculink
