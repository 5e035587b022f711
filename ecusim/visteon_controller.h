// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "controller.h"

namespace ecusim {

// A Visteon controller: it only answers the older identification request 01 00.
class VisteonController final : public Controller {
public:
    uint8_t address() const override { return 0x10; }
    std::vector<Answer> answer(const Bytes&, int64_t) override { return {}; }
    bool speaksIso14230() const override { return false; }
    bool speaksLegacyHeader() const override { return true; }
    std::vector<Answer> answerLegacy(const Bytes& request, int64_t) override {
        if (request != Bytes("\x01\x00", 2))
            return {};
        return {{Bytes("\x41\x00\x10\x04\x00\x23", 6)}};
    }
};

} // namespace ecusim
