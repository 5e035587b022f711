// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "flash_common.h"

namespace eculink {

class WeberFamily;

// Reprograms Weber-11 and Weber-M7 controllers: identification, preparation (wake-up,
// programming session, rate switch, timing, security access), block writes through the
// segment map with erase, download, transfer and the segment CRC check, verification and
// abort.
class WeberFlash final : public FlashCommon {
public:
    WeberFlash(const FamilyParts& parts, KwpCommands& kwp, WeberFamily& weber)
        : FlashCommon(parts, kwp), weber_(weber) {}

    void doWeberIdent();
    void doWeberInit();
    void doWeberWrite();
    void doWeberVerify();
    void doWeberAbort();

private:
    bool securityAccessWeber();
    bool weberM7SegmentA() const;
    ExchangeStatus blockErase();
    void exitTransfer();
    void safetyNetErase();

    WeberFamily& weber_;
};

} // namespace eculink
