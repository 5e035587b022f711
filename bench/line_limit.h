// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "virtual_ecu.h"

#include <cstddef>

// One line-limit model for every bench: an exchange cannot be shorter than its request and
// reply bytes on the wire at the rate plus the simulated controller's reply delay (its P2,
// from the controller's settings). Whatever else an exchange takes is the tester's own time.
namespace eculink::bench {

inline constexpr double kBitsPerByte = 10.0; // start, 8 data and stop bits

struct ExchangeLimit {
    std::size_t requestBytes;
    std::size_t replyBytes;
    int baud;
    int replyDelayMs;

    double wireMs() const {
        return static_cast<double>(requestBytes + replyBytes) * kBitsPerByte * 1000.0 / baud;
    }
    double ms() const { return wireMs() + replyDelayMs; }
};

// The tester's pause before a request as the message layer keeps it: the step's own wait
// before it serves an item, then the P3 gap of p3Min \ 2 + 1 ms, a 1 ms wait lasting 2 ms.
inline double TesterPauseMs(int stepWaitMs, int p3Min) {
    const int gap = p3Min / 2 + 1;
    return stepWaitMs + (gap == 1 ? 2 : gap);
}

} // namespace eculink::bench
