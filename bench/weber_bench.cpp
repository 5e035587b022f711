// Measures the Weber-family request loop: values delivered per second for 1, 4 and 14
// watched items over two frames, against a paced simulated Weber-11 on the virtual clock,
// next to the line limit of the same exchanges; and CPU time per delivered value on the
// real clock against ecusim on a pseudo-terminal.
#include "bench_support.h"
#include "cls_ecu2000.h"
#include "comm_thread.h"
#include "controllers.h"
#include "families.h"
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

namespace {

using namespace eculink;

class CountingEvents final : public QuietEvents {
public:
    long values = 0;
    void NewData(int16_t, uint32_t, const RawValue&) override { ++values; }
};

// Items spread over frame 1 (up to 7) and frame 2, one byte each; answers how many frames.
int watchItems(clsEcu2000& server, int count) {
    server.ClearItems();
    for (int i = 0; i < count; ++i) {
        const int frame = i % 2 == 0 ? 1 : 2;
        const int position = i / 2 + 1;
        server.AddItem(static_cast<int16_t>(i + 1), frame << 16 | position, 1, ecuData);
        server.Watch(static_cast<int16_t>(i + 1), 1);
    }
    return count > 1 ? 2 : 1;
}

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void virtualRates() {
    std::printf("Weber-11 at 10400 baud, P2 20 ms, on the virtual clock (60 s each)\n");
    std::printf("  items  values/s  line limit  ratio  CPU us/value\n");
    for (int items : {1, 4, 14}) {
        VirtualClock clock;
        ecusim::VirtualKLine line(clock);
        ecusim::VirtualEcu ecu(line, ecusim::MakeController(ecuWeber11));
        line.attach(&ecu);
        CountingEvents events;
        bench::BenchServer bench(clock, line, events, ecuWeber11);
        auto& thread = bench.thread;
        auto& server = bench.server;
        const int frames = watchItems(server, items);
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
        const double rate = static_cast<double>(events.values) / kSeconds;
        // Each frame read: 4 request bytes, 16 (frame 1) or 14 (frame 2) reply bytes, the
        // ECU's 20 ms and the 1 ms P3 gap.
        const double byteMs = static_cast<double>(ecusim::VirtualKLine::byteTimeNs(10400)) / 1e6;
        double scanMs = (4 + 16) * byteMs + 21.0;
        if (frames == 2)
            scanMs += (4 + 14) * byteMs + 21.0;
        const double limit = items / scanMs * 1000.0;
        std::printf("  %5d  %8.1f  %10.1f  %5.2f  %12.1f\n", items, rate, limit, rate / limit,
                    (cpuSeconds() - cpu) * 1e6 / static_cast<double>(events.values));
    }
}

void realCpu(int argc, char** argv) {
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
        clock.post(10000, [&, cpu] {
            std::printf("Weber-11 over a pseudo-terminal on the real clock, 14 items, 10 s\n");
            std::printf("  %.1f values/s, engine CPU %.1f us per value\n",
                        static_cast<double>(events.values) / 10.0,
                        (cpuSeconds() - cpu) * 1e6 / static_cast<double>(events.values));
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
