// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "comm_thread.h"
#include "flash_engine.h"
#include "kokusan_family.h"
#include "weber_family.h"

namespace eculink {

// The family engines of a comm server, each registered for its devices.
class Families {
public:
    explicit Families(CommThread& thread);

    // The requests of the selected device, which every family engine uses.
    KwpCommands kwp;
    WeberFamily weber;
    KokusanFamily kokusan;
    FlashEngine flash;
};

} // namespace eculink
