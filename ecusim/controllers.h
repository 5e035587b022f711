// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "controller.h"
#include "ecu_types.h"

#include <memory>

namespace ecusim {

enum class ControllerState {
    Normal,
    Boot,    // a Weber controller in its boot code
    Erased,  // a Kokusan controller without a program
    Foreign, // a controller of another family answers instead
};

// The simulated controller for a device of ecuDevices; a silent one for a device that has
// no engine of its own.
std::unique_ptr<Controller> MakeController(eculink::ecuDevices device,
                                           ControllerState state = ControllerState::Normal);

} // namespace ecusim
