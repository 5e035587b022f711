// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "family_engine.h"
#include "kokusan_flash.h"
#include "weber_flash.h"

namespace eculink {

class WeberFamily;

// Hands the client's flash requests to the steps of the connected controller's family.
class FlashEngine final : public FlashSteps {
public:
    FlashEngine(const FamilyParts& parts, KwpCommands& kwp, WeberFamily& weber)
        : session_(parts.session), weberFlash_(parts, kwp, weber), kokusanFlash_(parts, kwp) {}

    void run(int request) override;

private:
    const LinkSession& session_;
    WeberFlash weberFlash_;
    KokusanFlash kokusanFlash_;
};

} // namespace eculink
