// SPDX-License-Identifier: GPL-3.0-or-later
#include "link_fixture.h"

#include <random>

namespace eculink::test {

namespace {

std::filesystem::path freshFolder() {
    // The folder name joins two random numbers under the temp directory, giving each fixture its
    // own log folder. The folder is created before the thread uses it.
    std::random_device random;
    auto folder = std::filesystem::temp_directory_path() /
                  ("eculink-link-" + std::to_string(random()) + std::to_string(random()));
    std::filesystem::create_directories(folder);
    return folder;
}

} // namespace

LinkTest::LinkTest(ecuDevices dev, ecusim::ControllerState state)
    : logFolder(freshFolder()),
      thread(clock, line, host, ServerIdentity{logFolder.string(), "EcuLink2000_T", "1.0.0"}),
      server(thread, events, host), device(dev) {
    // The strict controller reports every request it ignores through `onViolation`, which collects
    // them for `TearDown`. The line is attached to the controller before the server is told the
    // device.
    ecusim::EcuOptions strict;
    strict.strict = true;
    ecu = std::make_unique<ecusim::VirtualEcu>(line, ecusim::MakeController(dev, state), strict);
    ecu->onViolation = [this](const std::string& what) { violations.push_back(what); };
    line.attach(ecu.get());
    server.setDevice(dev);
}

void LinkTest::TearDown() {
    // The streamed message is evaluated only when the expectation fails, so `front()` is never
    // read from an empty vector.
    EXPECT_TRUE(violations.empty()) << violations.front();
}

LinkTest::~LinkTest() {
    // The `error_code` overload keeps the destructor from throwing if the folder is already gone
    // or cannot be removed.
    std::error_code ignored;
    std::filesystem::remove_all(logFolder, ignored);
}

// The port is opened before the KWP commands and timing parameters are prepared, leaving the same
// state that a family start-up reaches.
void LinkTest::startWithOpenPort() {
    server.RunTask(false);
    server.setDebugMode(true);
    thread.firstOpenDone = true;
    thread.openCommPort();
    InitKwpCommands(families.kwp, device);
    thread.presetTimingParams();
}

void LinkTest::connectAsClient() {
    server.RunTask(false);
    server.setClientName("tool");
    // Adding a window with the client's name keeps the presence check from ending the server
    // during the test.
    host.windows.insert("tool");
    thread.firstOpenDone = true;
    server.InitComm(1);
}

void LinkTest::runFor(int ms) {
    // At the deadline, both family loop flags are cleared so the loop returns, and the sample
    // timer is re-enabled so the loop can start again in a later run.
    clock.atLoop(clock.monotonicNs() + ms * kNsPerMs, [this] {
        thread.wide.gWeberRunning = false;
        thread.wide.gKokusanRunning = false;
        thread.tmrSampleRate->setEnabled(true);
    });
    clock.runForMs(ms);
}

// Returns copies of the recorded events with this name, in the order they were raised.
std::vector<RecordedEvent> LinkTest::named(const std::string& name) const {
    std::vector<RecordedEvent> found;
    for (const auto& e : events.all)
        if (e.name == name)
            found.push_back(e);
    return found;
}

} // namespace eculink::test
