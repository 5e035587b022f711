#include "families.h"

namespace eculink {

Families::Families(CommThread& thread)
    : weber(thread, kwp), kokusan(thread, kwp), flash(thread, kwp, weber) {
    weber.setFlashSteps(&flash);
    kokusan.setFlashSteps(&flash);
    thread.registerFamily(ecuKokusan, kokusan);
    for (ecuDevices device : {ecuWeber7A, ecuWeber11, ecuWeberM7, ecuDelphi})
        thread.registerFamily(device, weber);
}

} // namespace eculink
