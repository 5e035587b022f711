// SPDX-License-Identifier: GPL-3.0-or-later
// The comm server's family engines against a controller that answers anything: the input
// is a script of replies, each taking the place of one real answer, so identification,
// trouble-code and freeze-frame extraction, frame and memory reads all meet hostile data
// in the order the engine really asks.
#include "cls_ecu2000.h"
#include "comm_thread.h"
#include "controllers.h"
#include "families.h"
#include "standalone_client.h"
#include "virtual_kline.h"

#include <array>
#include <filesystem>
#include <memory>

#include <unistd.h>

namespace {

using namespace eculink;

constexpr std::array kDevices{ecuWeber7A, ecuWeber11, ecuWeberM7, ecuDelphi, ecuKokusan};
// A script byte 0 lets the real controller answer; FF keeps it silent; any other value is
// the length of the reply data that follows.
constexpr uint8_t kRealAnswer = 0x00;
constexpr uint8_t kSilence = 0xFF;
// Long enough for the start-up, a clear, an identification refresh and a few scans.
constexpr int kRunMs = 2500;

class ScriptedController final : public ecusim::Controller {
public:
    ScriptedController(std::unique_ptr<ecusim::Controller> real, const uint8_t* script,
                       std::size_t size)
        : real_(std::move(real)), script_(script), size_(size) {}

    uint8_t address() const override { return real_->address(); }
    void onSessionStart() override { real_->onSessionStart(); }
    std::vector<ecusim::Answer> answer(const Bytes& request, int64_t nowMs) override {
        if (at_ >= size_)
            return real_->answer(request, nowMs);
        const uint8_t length = script_[at_++];
        if (length == kRealAnswer)
            return real_->answer(request, nowMs);
        if (length == kSilence)
            return {};
        const std::size_t n = std::min<std::size_t>(length, size_ - at_);
        Bytes data(reinterpret_cast<const char*>(script_) + at_, n);
        at_ += n;
        if (data.empty())
            return {};
        return {{data}};
    }

private:
    std::unique_ptr<ecusim::Controller> real_;
    const uint8_t* script_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// One log folder for the whole run, removed at its end.
struct LogFolder {
    LogFolder()
        : path(std::filesystem::temp_directory_path() /
               ("tolvar-fuzz-family-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(path);
    }
    ~LogFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, std::size_t size) {
    static const LogFolder logs;
    if (size == 0)
        return 0;
    const ecuDevices device = kDevices[bytes[0] % kDevices.size()];

    VirtualClock clock;
    ecusim::VirtualKLine line{clock};
    PresentHost host;
    QuietEvents events;
    CommThread thread(clock, line, host, ServerIdentity{logs.path.string()});
    Families families{thread};
    clsEcu2000 server(thread, events, host);
    ecusim::VirtualEcu ecu(line, std::make_unique<ScriptedController>(
                                     ecusim::MakeController(device), bytes + 1, size - 1));
    line.attach(&ecu);
    server.setDevice(device);

    // A frame value, a freeze-frame value past a frame's end, the trouble codes and a
    // direct memory read (a negative address).
    server.AddItem(1, 0x010001, 2, ecuData);
    server.AddItem(2, 0x0200FE, 4, ecuData);
    server.AddItem(3, 0, 1, ecuFaults);
    server.AddItem(4, -0x000100, 6, ecuData);
    for (int16_t item = 1; item <= 4; ++item)
        server.Watch(item, 1);
    server.RunTask(false);
    server.setClientName("fuzz");
    thread.firstOpenDone = true;
    server.InitComm(1);
    server.ClearFaults();
    server.command(301);
    // The request loop leaves when its flag drops; the run ends there.
    clock.atLoop(clock.monotonicNs() + kRunMs * kNsPerMs, [&thread] {
        thread.wide.gWeberRunning = false;
        thread.wide.gKokusanRunning = false;
    });
    clock.runForMs(kRunMs);
    return 0;
}
