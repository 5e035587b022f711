// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "controller.h"

namespace ecusim {

// A powered line whose controller never answers: the K-line echoes, nothing more. This is
// what a device without an engine of its own looks like on the line.
class SilentController final : public Controller {
public:
    uint8_t address() const override { return 0x11; }
    std::vector<Answer> answer(const Bytes&, int64_t) override { return {}; }
};

} // namespace ecusim
