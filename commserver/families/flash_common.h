// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "family_parts.h"
#include "kwp_commands.h"

#include <optional>
#include <string>

namespace eculink {

// What the Weber and Kokusan flash steps share: telling the client the flash mode, waking
// the controller, refusing a foreign one and returning to idle. Each step ends in a
// FlashModes value told to the client; no step waits on a silent line for ever.
class FlashCommon {
public:
    // How long the Weber verification asks for the controller's CRC before giving up.
    static constexpr int kVerifyLimitMs = 60000;
    // Wake-up attempts before a preparation or verification reports the line as lost.
    static constexpr int kWakeAttempts = 20;
    // Flash data bytes in one TransferData request.
    static constexpr std::size_t kPacketSize = 128;

    // Ends a flash job: back to idle and a new link start, unless the client is idle already.
    void doFlashAbort();

protected:
    FlashCommon(const FamilyParts& parts, KwpCommands& kwp) : parts_(parts), kwp_(kwp) {}

    void notify(FlashModes mode);
    // Wakes the controller until it answers StartCommunication; its reply, or nothing on an
    // abort or after kWakeAttempts.
    std::optional<Exchange> wakeUntilReply(const std::string& from, const std::string& abortNote);
    // A controller that woke with a key byte this family does not program.
    void refuseKeyByte(uint8_t key, const Bytes& ecuId);

    FamilyParts parts_;
    KwpCommands& kwp_;
};

} // namespace eculink
