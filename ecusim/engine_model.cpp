// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine_model.h"

#include <algorithm>
#include <cmath>

namespace ecusim {

EngineState EngineAt(int64_t ms) {
    const double t = static_cast<double>(ms) / 1000.0;
    // Every 20 s the throttle opens for three seconds.
    const double phase = std::fmod(t, 20.0);
    // A half sine: 0 at the start of each 20 s period, 1 at 1.5 s, back to 0 at 3 s. At t = 21.5
    // s, blip is 1, throttle 40 %, the manifold at 92 kPa.
    const double blip = phase < 3.0 ? std::sin(phase / 3.0 * 3.14159265) : 0.0;
    const double throttle = 2.0 + 38.0 * blip;
    const double rpm = 1250.0 + 40.0 * std::sin(t * 1.7) + 3200.0 * blip;
    // Coolant starts at 20 °C and nears 90 °C; it passes 60 °C, and closed loop begins, at about t
    // = 254 s.
    const double coolant = 90.0 - 70.0 * std::exp(-t / 300.0);
    // The oxygen sensor flips between rich and lean every half second once in closed loop; before
    // that it reads 450 mV.
    const bool rich = std::fmod(t, 1.0) < 0.5;
    const bool closedLoop = coolant > 60.0;

    EngineState s{};
    s.rpm = static_cast<int>(rpm);
    s.coolantC = static_cast<int>(coolant);
    s.airC = 25 + static_cast<int>(std::min(15.0, t / 60.0));
    s.throttlePct10 = static_cast<int>(throttle * 10.0);
    s.batteryMv = 13800 + static_cast<int>(150.0 * std::sin(t * 0.3));
    s.o2Mv = closedLoop ? (rich ? 780 : 120) : 450;
    s.mapKpa = static_cast<int>(32.0 + 60.0 * blip);
    s.timingDeg10 = static_cast<int>(120.0 + 180.0 * blip);
    s.injectorUs = static_cast<int>(2100.0 + 4000.0 * blip);
    // The idle bit is set only outside the blip window; bit 3 is never set.
    s.flags = static_cast<uint8_t>(0x01 | (closedLoop ? 0x02 : 0) | (blip == 0.0 ? 0x04 : 0) |
                                   0x10 | (rich ? 0x20 : 0));
    // Running time starts at 117 hours.
    s.runSeconds = static_cast<uint32_t>(3600 * 117 + t);
    return s;
}

} // namespace ecusim
