// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "controllers.h"
#include "engine_fixture.h"
#include "families.h"
#include "virtual_kline.h"

namespace eculink::test {

// The comm engine on a virtual K-line with a strict simulated controller of the given device.
class LinkTest : public ::testing::Test {
protected:
    explicit LinkTest(ecuDevices device = ecuWeber11,
                      ecusim::ControllerState state = ecusim::ControllerState::Normal);
    ~LinkTest() override;
    // A test that provokes the controller on purpose clears violations itself.
    void TearDown() override;

    // Starts the server for the device with the port opened, as a link start leaves it.
    void startWithOpenPort();
    int64_t nowMs() const { return clock.monotonicNs() / kNsPerMs; }
    // Starts the server with a client window and opens the link on port 1.
    void connectAsClient();
    // Lets the server run for a while. The request loop leaves at the end and its timer
    // enters it again once the next run lets time pass.
    void runFor(int ms);
    std::vector<RecordedEvent> named(const std::string& name) const;

    std::filesystem::path logFolder;
    VirtualClock clock;
    ecusim::VirtualKLine line{clock};
    std::unique_ptr<ecusim::VirtualEcu> ecu;
    // What the strict controller ignored requests for; the engine must give it no cause.
    std::vector<std::string> violations;
    FakeHost host;
    RecordingEvents events;
    CommThread thread;
    Families families{thread};
    clsEcu2000 server;
    ecuDevices device;
};

} // namespace eculink::test
