// SPDX-License-Identifier: GPL-3.0-or-later
// Measures the Weber-family request loop: values delivered per second for 1, 4 and 14
// watched items over two frames, against a paced simulated Weber-11 on the virtual clock,
// next to the line limit of the same exchanges and the tester's own time per exchange; and
// CPU time per delivered value (and the share of a core) on the real clock against ecusim
// on a pseudo-terminal.
#include "bench_support.h"
#include "cls_ecu2000.h"
#include "comm_thread.h"
#include "controllers.h"
#include "families.h"
#include "kline_frame.h"
#include "kwp_ids.h"
#include "line_limit.h"
#include "live_data_layout.h"
#include "qt_clock.h"
#include "qt_serial_line.h"
#include "virtual_kline.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sys/resource.h>
#include <vector>

namespace {

using namespace eculink;
using namespace eculink::kwp;

class CountingEvents final : public QuietEvents {
public:
    long values = 0;
    void NewData(int16_t, uint32_t, const RawValue&) override { ++values; }
};

// Items spread over frame 1 (up to 7) and frame 2, one byte each.
void watchItems(clsEcu2000& server, int count) {
    server.ClearItems();
    for (int i = 0; i < count; ++i) {
        const int frame = i % 2 == 0 ? 1 : 2;
        const int position = i / 2 + 1;
        server.AddItem(static_cast<int16_t>(i + 1), frame << 16 | position, 1, ecuData);
        server.Watch(static_cast<int16_t>(i + 1), 1);
    }
}

// Times the engine went to sleep and was woken again.
double wakeUps() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_nvcsw);
}

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The exchanges of one scan of `items` (one frame, or both): the request and the reply as
// they go over the wire, framed by the engine's and the simulated controller's own code.
std::vector<bench::ExchangeLimit> scanExchanges(int items, int replyDelayMs) {
    std::vector<bench::ExchangeLimit> scan;
    for (int frame = 1; frame <= (items > 1 ? 2 : 1); ++frame) {
        const Bytes request = MakeBytes({kReadDataByLocalIdentifier, frame + kWeberFrameBase});
        const Bytes data = ecusim::BuildFrame(ecusim::LayoutFamily::Weber, frame, {}, {}, true);
        // The reply carries the positive service id and the local id before the data.
        const Bytes reply =
            MakeBytes({PositiveReply(kReadDataByLocalIdentifier), frame + kWeberFrameBase}) + data;
        scan.push_back(
            {BuildRequest(request, 0).size(), BuildRequest(reply, 0).size(), 10400, replyDelayMs});
    }
    return scan;
}

struct VirtualRun {
    double valuesPerS = 0;
    double cpuUsPerValue = 0;
    int replyDelayMs = 0;
    int p3Min = 0;
};

VirtualRun runVirtual(int items, int p2Ms) {
    VirtualClock clock;
    ecusim::VirtualKLine line(clock);
    ecusim::EcuOptions options;
    options.p2Ms = p2Ms;
    ecusim::VirtualEcu ecu(line, ecusim::MakeController(ecuWeber11), options);
    line.attach(&ecu);
    CountingEvents events;
    bench::BenchServer bench(clock, line, events, ecuWeber11);
    auto& thread = bench.thread;
    auto& server = bench.server;
    watchItems(server, items);
    server.InitComm(1);
    // Start-up and the first scans; the loop leaves and its timer enters it again.
    clock.atLoop(clock.monotonicNs() + 1000 * kNsPerMs, [&] {
        thread.wide.gWeberRunning = false;
        thread.tmrSampleRate->setEnabled(true);
    });
    clock.runForMs(1000);
    events.values = 0;
    const double cpu = cpuSeconds();
    constexpr int kSeconds = 60;
    clock.atLoop(clock.monotonicNs() + kSeconds * 1000 * kNsPerMs,
                 [&] { thread.wide.gWeberRunning = false; });
    clock.runForMs(kSeconds * 1000);
    const double values = static_cast<double>(events.values);
    return {values / kSeconds, (cpuSeconds() - cpu) * 1e6 / values, ecu.replyDelayMs(),
            thread.timing.p3Min};
}

void virtualRates() {
    std::printf("Weber-11 at 10400 baud on the virtual clock (60 s each); line limit: each\n"
                "exchange's wire bytes and the controller's reply delay P2\n");
    std::printf("  items  values/s  line limit  ratio  P2 ms  tester ms/exchange: pause+P3  "
                "overhead  ratio with pauses  CPU us/value\n");
    for (int items : {1, 4, 14}) {
        const VirtualRun run = runVirtual(items, ecusim::kDefaultP2Ms);
        const auto scan = scanExchanges(items, run.replyDelayMs);
        double limitMs = 0;
        for (const auto& exchange : scan)
            limitMs += exchange.ms();
        const double exchanges = static_cast<double>(scan.size());
        const double scanMs = items * 1000.0 / run.valuesPerS;
        const double testerMs = (scanMs - limitMs) / exchanges;
        // The step waits 5 ms before it serves an item, then the P3 gap.
        const double pauseMs = bench::TesterPauseMs(5, run.p3Min);
        const double limit = items * 1000.0 / limitMs;
        const double limitWithPauses = items * 1000.0 / (limitMs + pauseMs * exchanges);
        std::printf("  %5d  %8.1f  %10.1f  %5.2f  %5d  %27.1f  %8.1f  %17.2f  %12.1f\n", items,
                    run.valuesPerS, limit, run.valuesPerS / limit, run.replyDelayMs, pauseMs,
                    testerMs - pauseMs, run.valuesPerS / limitWithPauses, run.cpuUsPerValue);
    }
    // Not used by the tool: what a shorter P2 agreed by AccessTimingParameters would give.
    // Its P2max comes in 25 ms steps, so the shortest window below the controller's own
    // delay ends at 25 ms, which the controller then keeps.
    const VirtualRun standard = runVirtual(14, ecusim::kDefaultP2Ms);
    const VirtualRun agreed = runVirtual(14, 25);
    std::printf("  P2 agreed at 25 ms (AccessTimingParameters, bench figure only): 14 items "
                "%.1f values/s, %+.0f %%\n",
                agreed.valuesPerS, (agreed.valuesPerS / standard.valuesPerS - 1) * 100);
}

void realCpu(int argc, char** argv) {
    // The comm server's own event loop (see its main).
    qputenv("QT_NO_GLIB", "1");
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString link = dir.filePath("kline");
    QProcess ecusim;
    ecusim.start(QCoreApplication::applicationDirPath() + "/ecusim",
                 {"--device", "32", "--pty", link});
    ecusim.waitForStarted();
    QElapsedTimer wait;
    wait.start();
    while (!QFileInfo::exists(link) && wait.elapsed() < 5000)
        QThread::msleep(10);

    QtClock clock;
    QtSerialLine line({link.toStdString()});
    CountingEvents events;
    bench::BenchServer bench(clock, line, events, ecuWeber11);
    auto& thread = bench.thread;
    auto& server = bench.server;
    watchItems(server, 14);
    server.InitComm(1);
    clock.post(1000, [&] {
        events.values = 0;
        const double cpu = cpuSeconds();
        const double wakes = wakeUps();
        clock.post(10000, [&, cpu, wakes] {
            std::printf("Weber-11 over a pseudo-terminal on the real clock, 14 items, 10 s\n");
            const double perS = static_cast<double>(events.values) / 10.0;
            const double usPerValue =
                (cpuSeconds() - cpu) * 1e6 / static_cast<double>(events.values);
            std::printf("  %.1f values/s, engine CPU %.1f us per value, %.2f %% of a core, "
                        "%.2f wake-ups per value\n",
                        perS, usPerValue, perS * usPerValue / 1e4,
                        (wakeUps() - wakes) / static_cast<double>(events.values));
            thread.wide.gWeberRunning = false;
            QCoreApplication::quit();
        });
    });
    QCoreApplication::exec();
    ecusim.terminate();
    ecusim.waitForFinished();
}

} // namespace

int main(int argc, char** argv) {
    setvbuf(stdout, nullptr, _IONBF, 0);
    virtualRates();
    realCpu(argc, argv);
    return 0;
}
