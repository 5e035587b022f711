// SPDX-License-Identifier: GPL-3.0-or-later
// Measures programming time on the virtual clock against paced simulated controllers: a
// 512 KiB Weber-11 image at 57600 baud and a 64 KiB Kokusan image at 38400 baud, next to
// the line limit of the same transfer messages (one model with weber_bench: wire bytes and
// the simulated controller's reply delay) and the tester's own time per message.
#include "bench_support.h"
#include "cls_ecu2000.h"
#include "comm_thread.h"
#include "controllers.h"
#include "crc32.h"
#include "families.h"
#include "flash_memory.h"
#include "line_limit.h"
#include "virtual_kline.h"

#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>

namespace {

using namespace eculink;

class FlashEvents final : public QuietEvents {
public:
    std::function<void(int)> onState;
    void DamnIt(const std::string& note) override {
        if (note.rfind("flashStatus=", 0) == 0 && note != "flashStatus=1" && onState)
            onState(std::stoi(note.substr(12)));
    }
};

void measure(const char* name, ecuDevices device, ecusim::ControllerState state, const Bytes& image,
             int blockSize, int baud, std::size_t transferBytes) {
    VirtualClock clock;
    ecusim::VirtualKLine line(clock);
    ecusim::VirtualEcu ecu(line, ecusim::MakeController(device, state));
    line.attach(&ecu);
    FlashEvents events;
    bench::BenchServer bench(clock, line, events, device);
    auto& thread = bench.thread;
    auto& server = bench.server;
    server.InitComm(1);

    std::deque<std::function<void()>> calls{[&] { server.FlashInit(); }};
    int64_t writeStart = 0, writeEnd = 0;
    for (std::size_t at = 0; at < image.size(); at += static_cast<std::size_t>(blockSize))
        calls.push_back([&, at] {
            if (at == 0)
                writeStart = clock.monotonicNs();
            server.FlashWrite(image.substr(at, static_cast<std::size_t>(blockSize)));
        });
    int failures = 0;
    events.onState = [&](int mode) {
        failures += mode != flashReady;
        if (calls.empty()) {
            writeEnd = clock.monotonicNs();
            thread.haveShutDown = true;
            thread.wide.gWeberRunning = thread.wide.gKokusanRunning = false;
            return;
        }
        auto next = std::move(calls.front());
        calls.pop_front();
        clock.atLoop(clock.monotonicNs(), std::move(next));
    };
    auto first = std::move(calls.front());
    calls.pop_front();
    clock.atLoop(clock.monotonicNs() + 500 * kNsPerMs, std::move(first));
    clock.runForMs(3600 * 1000);

    // Every transfer message: its bytes and the 5-byte answer at the rate, and the
    // controller's reply delay as it keeps it in the programming session.
    const double messages = static_cast<double>(thread.message.sentDataPackets);
    const bench::ExchangeLimit transfer{transferBytes, 5, baud, ecu.replyDelayMs()};
    const double limitS = messages * transfer.ms() / 1000.0;
    const double testerMs =
        (static_cast<double>(writeEnd - writeStart) / 1e6) / messages - transfer.ms();
    const double tookS = static_cast<double>(writeEnd - writeStart) / 1e9;
    std::printf("%s: %zu KiB in %.0f messages at %d baud, %d failed steps\n", name,
                image.size() / 1024, messages, baud, failures);
    const double gapMs = bench::TesterPauseMs(0, thread.timing.p3Min);
    const double limitWithGapsS = limitS + messages * gapMs / 1000.0;
    std::printf("  programming %.1f s, line limit of the transfers %.1f s (P2 %d ms), ratio "
                "%.2f; tester %.1f ms per message (P3 gap %.0f ms); ratio with the gaps %.2f\n",
                tookS, limitS, ecu.replyDelayMs(), limitS / tookS, testerMs, gapMs,
                limitWithGapsS / tookS);
}

} // namespace

int main() {
    measure("Weber-11", ecuWeber11, ecusim::ControllerState::Boot,
            ecusim::FactoryImage(512 * 1024, 7), 16384, 57600, 132);
    measure("Kokusan", ecuKokusan, ecusim::ControllerState::Normal,
            ecusim::FactoryImage(64 * 1024, 8), 4096, 38400, 135);
    return 0;
}
