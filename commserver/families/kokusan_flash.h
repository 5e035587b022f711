// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "flash_common.h"

namespace eculink {

// Reprograms the Kokusan controller: identification, preparation (wake-up, security access,
// rate switch, the download request that erases the program), the packet loop that skips
// erased packets, and the verification of the whole image's checksum.
class KokusanFlash final : public FlashCommon {
public:
    KokusanFlash(const FamilyParts& parts, KwpCommands& kwp) : FlashCommon(parts, kwp) {}

    void doKokusanIdent();
    void doKokusanInit();
    void doKokusanWrite();
    void doKokusanVerify();

private:
    bool securityAccessKokusan();
};

} // namespace eculink
