// SPDX-License-Identifier: GPL-3.0-or-later
#include "controllers.h"

#include "kokusan_controller.h"
#include "silent_controller.h"
#include "visteon_controller.h"
#include "weber_controller.h"

namespace ecusim {

using namespace eculink;

std::unique_ptr<Controller> MakeController(ecuDevices device, ControllerState state) {
    // Foreign disregards the device except to avoid its own family: ecuKokusan with Foreign gets a
    // Weber-11.
    if (state == ControllerState::Foreign) {
        // Another family on the same address: a Weber-11 for everyone, a Weber-M7 for it.
        return std::make_unique<WeberController>(device == ecuWeber11 ? ecuWeberM7 : ecuWeber11);
    }
    switch (device) {
    case ecuWeber7A:
    case ecuWeber11:
    case ecuWeberM7:
    case ecuDelphi:
        // Boot matters only to these four devices and Erased only to the Kokusan; any other state
        // yields the normal controller.
        return std::make_unique<WeberController>(device, state == ControllerState::Boot);
    case ecuKokusan:
        return std::make_unique<KokusanController>(state == ControllerState::Erased);
    case ecuVisteon:
        return std::make_unique<VisteonController>();
    default:
        // Any device without its own case gets a silent controller.
        return std::make_unique<SilentController>();
    }
}

} // namespace ecusim
