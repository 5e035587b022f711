// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace ecusim {

// A small engine warming up at idle with a blip of the throttle now and then: plausible
// values that move over time, the same for the same time.
struct EngineState {
    int rpm;           // 1/min
    int coolantC;      // degrees Celsius
    int airC;          // degrees Celsius
    int throttlePct10; // throttle in 0.1 %
    int batteryMv;     // millivolts
    int o2Mv;          // oxygen sensor, millivolts
    int mapKpa;        // manifold absolute pressure
    int timingDeg10;   // ignition advance in 0.1 degree before top dead centre
    int injectorUs;    // injector pulse width
    uint8_t flags;     // bit 0 running, 1 closed loop, 2 idle, 3 MIL, 4 fuel pump, 5 O2 rich
    uint32_t runSeconds;
};

EngineState EngineAt(int64_t ms);

} // namespace ecusim
