// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace eculink {

// A protocol engine for a family of controllers: the link start hands over to startup,
// and the sample-rate timer enters requestLoop, which runs until its run flag is cleared.
// The family owns its requests; the message layer asks it only where they go.
class FamilyEngine {
public:
    virtual ~FamilyEngine() = default;
    virtual void startup() = 0;
    virtual void requestLoop() = 0;
    // Readies the requests of the selected device.
    virtual void loadRequests() = 0;
    // The address of the controller the requests go to.
    virtual uint8_t targetAddress() const = 0;
};

// The flash steps a family's request loop runs for the client's Flash requests.
class FlashSteps {
public:
    virtual ~FlashSteps() = default;
    // Runs the step for a request of 101, 102, 103, 104 or 106.
    virtual void run(int request) = 0;
};

} // namespace eculink
