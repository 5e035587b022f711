// SPDX-License-Identifier: GPL-3.0-or-later
// Measures the K-line link: the engine's own overhead per exchange on the virtual clock
// against a paced simulated Weber-11, and the fast-init wake-up phases on the real clock.
#include "bench_support.h"
#include "cls_ecu2000.h"
#include "comm_thread.h"
#include "controllers.h"
#include "qt_clock.h"
#include "qt_serial_line.h"
#include "virtual_kline.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sched.h>
#include <stdlib.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace eculink;

// Brings the link up by hand on the virtual clock (port, Weber-11 KWP commands, timing preset,
// fast init, StartCommunication), then sends the same request 2000 times. Virtual time per
// exchange minus wire time, P2 and the P3 gap leaves the engine's own overhead.
void exchangeOverhead() {
    constexpr int kExchanges = 2000;
    VirtualClock clock;
    ecusim::VirtualKLine line(clock);
    ecusim::VirtualEcu ecu(line, ecusim::MakeController(ecuWeber11));
    line.attach(&ecu);
    PresentHost host;
    QuietEvents events;
    CommThread thread(clock, line, host, bench::ScratchIdentity());
    Families families(thread);
    clsEcu2000 server(thread, events, host);
    server.setDevice(ecuWeber11);
    server.RunTask(false);
    thread.firstOpenDone = true;
    thread.openCommPort();
    InitKwpCommands(families.kwp, ecuWeber11);
    thread.presetTimingParams();
    thread.doFastInit();
    thread.isoSendCommand(families.kwp.StartCommunication);
    // No family loop keeps the watchdog fed here; it would restart the link.
    thread.tmrWatchDog->setEnabled(false);

    // The length is given explicitly so both bytes are taken as the request.
    const Bytes request("\x21\xA0", 2);
    // Host steady-clock time across the loop; the virtual clock gives the link time, this gives
    // what the loop costs the host.
    const auto cpuStart = std::chrono::steady_clock::now();
    const int64_t virtualStart = clock.monotonicNs();
    int good = 0;
    std::size_t replyBytes = 0;
    for (int i = 0; i < kExchanges; ++i) {
        const Exchange read = thread.isoSendCommand(request);
        good += read.status == statusPositive;
        // Only the last exchange's reply length is kept for the wire model.
        replyBytes = read.reply.size() + 4; // format, target, source, checksum
    }
    const double virtualPerExchangeMs =
        static_cast<double>(clock.monotonicNs() - virtualStart) / kExchanges / 1e6;
    const double cpuPerExchangeUs =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - cpuStart)
            .count() /
        kExchanges;
    const double byteMs = static_cast<double>(ecusim::VirtualKLine::byteTimeNs(10400)) / 1e6;
    // The request is counted as 4 bytes on the wire and the reply as replyBytes, each at the byte
    // time for 10400 baud.
    const double wireMs = static_cast<double>(4 + replyBytes) * byteMs;
    const double p2Ms = ecusim::kDefaultP2Ms;
    // Integer division: p3Min 5 gives 5 / 2 + 1 = 3 ms.
    const double p3Ms = thread.timing.p3Min / 2 + 1;
    std::printf("exchange 21 A0 against Weber-11 at 10400 baud, %d exchanges (%d positive)\n",
                kExchanges, good);
    std::printf("  cycle on the virtual clock     %8.3f ms\n", virtualPerExchangeMs);
    std::printf("  line limit (wire %.3f + P2 %.1f + P3 gap %.1f) %8.3f ms\n", wireMs, p2Ms, p3Ms,
                wireMs + p2Ms + p3Ms);
    std::printf("  engine overhead per exchange   %8.3f ms (target < 2 ms)\n",
                virtualPerExchangeMs - wireMs - p2Ms - p3Ms);
    std::printf("  CPU time per exchange          %8.1f us\n", cpuPerExchangeUs);
}

// Opens a pseudo-terminal master and hands its slave name to the serial line; nothing answers, so
// only the timing of the wake-up pattern is measured, 200 times.
void fastInitPhases(int argc, char** argv) {
    constexpr int kRuns = 200;
    QCoreApplication app(argc, argv);
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    grantpt(master);
    unlockpt(master);
    QtClock clock;
    QtSerialLine line({ptsname(master)});
    PresentHost host;
    QuietEvents events;
    CommThread thread(clock, line, host, bench::ScratchIdentity());
    Families families(thread);
    clsEcu2000 server(thread, events, host);
    server.RunTask(false);
    thread.firstOpenDone = true;
    thread.openCommPort();

    // As the comm server runs: real-time scheduling where this user may have it.
    sched_param param{};
    param.sched_priority = 20;
    // Fails without the privilege; the run then goes on under normal scheduling and the report
    // says which one applied.
    const bool realtime = sched_setscheduler(0, SCHED_FIFO, &param) == 0;

    std::vector<double> low, high;
    for (int i = 0; i < kRuns; ++i) {
        thread.doFastInit();
        // Disabled after every wake-up, since no family loop feeds the watchdog here.
        thread.tmrWatchDog->setEnabled(false);
        // Phases 1 and 2 of the last fast init are taken as the low and high parts, each compared
        // with 25 ms in the report.
        low.push_back(static_cast<double>(thread.lastFastInitPhasesNs[1]) / 1e6);
        high.push_back(static_cast<double>(thread.lastFastInitPhasesNs[2]) / 1e6);
    }
    // Takes the samples by value so its sort leaves the caller's vector as it is. The median is
    // the upper middle; the worst is the largest distance from 25 ms, so 24.6 and 25.9 give 0.9
    // ms.
    auto report = [](const char* name, std::vector<double> phases) {
        std::sort(phases.begin(), phases.end());
        const double median = phases[phases.size() / 2];
        double worst = 0;
        for (double p : phases)
            worst = std::max(worst, std::abs(p - 25.0));
        std::printf("  %s phase: median %.3f ms (deviation %+.3f), worst deviation %.3f ms\n", name,
                    median, median - 25.0, worst);
    };
    std::printf("fast-init wake-up pattern on the real clock, %d runs (%s scheduling)\n", kRuns,
                realtime ? "real-time" : "normal");
    report("low ", low);
    report("high", high);
    close(master);
}

} // namespace

int main(int argc, char** argv) {
    // The virtual-clock part runs first; the real-clock part creates its own QCoreApplication.
    exchangeOverhead();
    fastInitPhases(argc, argv);
    return 0;
}
