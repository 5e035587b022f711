// SPDX-License-Identifier: GPL-3.0-or-later
#include "families.h"

namespace eculink {

// kwp is declared before the engines, so it exists before they take it by reference, and weber is
// built before flash, which takes weber too.
Families::Families(CommThread& thread)
    : weber(thread.familyParts(), kwp), kokusan(thread.familyParts(), kwp),
      flash(thread.familyParts(), kwp, weber) {
    // flash needs weber in its constructor, so it can only be handed to the families after all
    // three exist. One FlashEngine serves both families.
    weber.setFlashSteps(&flash);
    kokusan.setFlashSteps(&flash);
    thread.registerFamily(ecuKokusan, kokusan);
    // Four devices share the one Weber engine; only Kokusan has its own.
    for (ecuDevices device : {ecuWeber7A, ecuWeber11, ecuWeberM7, ecuDelphi})
        thread.registerFamily(device, weber);
}

} // namespace eculink
