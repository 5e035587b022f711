// SPDX-License-Identifier: GPL-3.0-or-later
// The Data Display with 14 items as fast as a Weber-11 delivers them: the real tool (main
// window, binding, grid) on the in-process comm engine, talking to ecusim over a
// pseudo-terminal on the real clock. Prints the tool's CPU share of one core (the whole
// process minus the engine alone) and how long a value takes from the engine to its cell;
// then the same for the four meters of Sensor Data and two strip charts of Charts and Meters.
#include "bench_support.h"
#include "charts_meters/charts_meters.h"
#include "data_display/data_display.h"
#include "main_window/main_window.h"
#include "qt_clock.h"
#include "qt_serial_line.h"
#include "sensor_data/sensor_data.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <sys/resource.h>
#include <vector>

namespace {

using namespace eculink;

// Length of one measuring window: 20 s for the Data Display and for Charts and Meters, while the
// engine-alone run and Sensor Data each measure for half of it (10 s).
constexpr int kRunMs = 20000;

// Adds user and system CPU time of the whole process, all threads included, with seconds and
// microseconds summed apart. Two readings over a wall window give the share of one core: 3 s of
// CPU over a 20 s window is 0.15, printed as 15 %.
double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The engine as the tool's comm server; its events go to the binding, their arrival
// noted per item.
class EngineServer final : public tolvar::CommServer, public ClientEvents {
public:
    // The engine is handed this object as its ClientEvents, so its events come back here.
    // BenchServer fixes the device to Weber-11, starts the server task and names the client
    // "bench" before the tool calls anything.
    EngineServer(Clock& clock, SerialLine& line, tolvar::ServerEventSink& sink)
        : sink_(sink), bench_(clock, line, *this, ecuWeber11) {}

    // Each CommServer call below goes straight to the engine's clsEcu2000, with int32 kinds and
    // devices cast to the engine's enums.
    void ClearItems() override { bench_.server.ClearItems(); }
    void AddItem(int16_t item, int32_t addr, int16_t size, int32_t kind) override {
        bench_.server.AddItem(item, addr, size, static_cast<ecuKind>(kind));
    }
    void SetClientName(const std::string& name) override { bench_.server.setClientName(name); }
    std::string ClientName() override { return bench_.server.ClientName(); }
    void SetDebugMode(bool on) override { bench_.server.setDebugMode(on); }
    void SetDevice(int32_t device) override {
        bench_.server.setDevice(static_cast<ecuDevices>(device));
    }
    int32_t Device() override { return bench_.server.Device(); }
    bool Ready() override { return bench_.server.Ready(); }
    std::string IdSoftware() override { return bench_.server.idSoftware(); }
    std::string IdHardware() override { return bench_.server.idHardware(); }
    std::string IdCustomer() override { return bench_.server.idCustomer(); }
    // Ignored, because BenchServer's constructor has already called RunTask(false).
    void RunTask(bool) override {}
    void InitComm(int16_t port) override { bench_.server.InitComm(port); }
    void Watch(int16_t item, int16_t priority) override { bench_.server.Watch(item, priority); }
    void SetPullup(bool on) override { bench_.server.setPullup(on); }
    void ClearFaults() override { bench_.server.ClearFaults(); }
    std::string GetInfo(int16_t index) override { return bench_.server.GetInfo(index); }
    void Command(int16_t command) override { bench_.server.command(command); }
    void SetBaseTimingMode(bool on) override { bench_.server.setBaseTimingMode(on); }
    // Runs the engine's identification but always hands the tool an empty string as its raw data.
    tolvar::RawData FlashIdent() override {
        bench_.server.FlashIdent();
        return std::string();
    }
    int16_t FlashInit() override { return bench_.server.FlashInit(); }
    void FlashReadCalText() override { bench_.server.FlashReadCalText(); }
    void FlashWrite(const std::vector<uint8_t>& block) override {
        bench_.server.FlashWrite(Bytes(block.begin(), block.end()));
    }
    void FlashVerify(int32_t target) override { bench_.server.FlashVerify(target); }
    void FlashAbort() override { bench_.server.FlashAbort(); }

    void CommStatus(ecuStatus status) override { sink_.OnCommStatus(status); }
    // Overwrites the item's arrival time on every value, so a cell's latency is counted from the
    // latest arrival of its item. Every value is counted, but only int32 values reach the binding,
    // with the stamp narrowed to int32.
    void NewData(int16_t item, uint32_t stamp, const RawValue& raw) override {
        arrival[item] = sinceStart.nsecsElapsed();
        ++values;
        if (const auto* number = std::get_if<int32_t>(&raw))
            sink_.OnNewData(item, static_cast<int32_t>(stamp), *number);
    }
    void NewFaults(int16_t item, uint32_t stamp, const std::string& faults) override {
        sink_.OnNewFaults(item, static_cast<int32_t>(stamp), faults);
    }
    // Flags and command completions are dropped without reaching the binding.
    void NewFlags(int16_t, uint32_t, int32_t) override {}
    void FaultsCleared(bool success) override { sink_.OnFaultsCleared(success); }
    void CommandComplete(bool) override {}
    void DamnIt(const std::string& note) override { sink_.OnDamnIt(note); }

    // Clears the flag the engine's Weber loop runs on; finish calls this before it quits the event
    // loop.
    void stop() { bench_.thread.wide.gWeberRunning = false; }
    // Item index to nanoseconds on sinceStart, read by the grid's itemChanged handler.
    std::map<int, qint64> arrival;
    // Started by the server factory when the tool creates the engine.
    QElapsedTimer sinceStart;
    // Count of every NewData call; the difference between two readings over a window gives values
    // per second.
    long values = 0;

private:
    tolvar::ServerEventSink& sink_; // first: the engine reports from its constructor on
    bench::BenchServer bench_;
};

// Keeps events flowing (up to 20 ms each pass, then a 2 ms sleep) until done() holds or ms runs
// out. A timeout is silent, so the caller carries on even if the condition never came true.
void waitUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
}

// The engine alone polling 14 items: the CPU the tool's measurement leaves out.
double engineOnlyCpuShare(const QString& link) {
    QtClock clock;
    QtSerialLine line({link.toStdString()});
    QuietEvents events;
    bench::BenchServer bench(clock, line, events, ecuWeber11);
    // Fourteen data items of one byte, each watched at priority 1: items 1 to 9 at 0x010001 to
    // 0x010009, items 10 to 14 at 0x020001 to 0x020005 (item 10 gives 0x020000 + 10 - 9).
    for (int16_t item = 1; item <= 14; ++item) {
        bench.server.AddItem(item, item <= 9 ? 0x010000 + item : 0x020000 + item - 9, 1, ecuData);
        bench.server.Watch(item, 1);
    }
    bench.server.InitComm(1);
    double share = 0;
    // The first 2 s let the link come up; then CPU is sampled over kRunMs / 2 = 10 s, so 0.3 s of
    // CPU gives a share of 0.03. The inner timer takes cpu by value because the outer lambda has
    // returned by the time it fires.
    clock.post(2000, [&] {
        const double cpu = cpuSeconds();
        clock.post(kRunMs / 2, [&, cpu] {
            share = (cpuSeconds() - cpu) / (kRunMs / 2 / 1000.0);
            // Ends the engine loop and quits the event loop, so exec below returns with share set.
            bench.thread.wide.gWeberRunning = false;
            QApplication::quit();
        });
    });
    QApplication::exec();
    return share;
}

} // namespace

int main(int argc, char** argv) {
    // Unbuffered stdout so each report line shows as soon as it is printed.
    setvbuf(stdout, nullptr, _IONBF, 0);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The tool's settings go under a temporary config home, which is removed when home goes out of
    // scope at the end of main.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
    QApplication app(argc, argv);
    const QString link = home.filePath("kline");
    QProcess ecusim;
    // ecusim is expected beside this program and makes the pseudo-terminal at link; the wait below
    // gives it up to 5 s to appear.
    ecusim.start(QCoreApplication::applicationDirPath() + "/ecusim",
                 {"--device", "32", "--pty", link});
    ecusim.waitForStarted();
    waitUntil([&] { return QFileInfo::exists(link); }, 5000);

    // Measured first, before the tool exists, on its own clock and serial line; the tool's run
    // later needs a second exec of the same application.
    const double engineShare = engineOnlyCpuShare(link);

    QtClock clock;
    QtSerialLine line({link.toStdString()});
    // Set by the server factory when the main window makes its comm server; every timer below
    // dereferences it.
    EngineServer* engine = nullptr;
    tolvar::StartOptions options;
    options.programFolder = TOLVAR_DATA_DIR;
    options.ports = {link};
    options.vehicle = 2;
    options.serverFactory = [&](int, tolvar::ServerEventSink& sink) {
        auto made = std::make_unique<EngineServer>(clock, line, sink);
        engine = made.get();
        engine->sinceStart.start();
        return made;
    };
    tolvar::MainWindow main(options);
    main.SetScreenFactory(tolvar::BarButton::Data,
                          [](tolvar::SystemContext& m) { return new tolvar::DataDisplay(m); });
    main.SetScreenFactory(tolvar::BarButton::SensorData,
                          [](tolvar::SystemContext& m) { return new tolvar::SensorData(m); });
    // Without a started tool there is no engine to measure, so the bench exits with 1.
    if (!main.Startup()) {
        std::fprintf(stderr, "the tool did not start (is a session bus there?)\n");
        return 1;
    }
    // The engine's request loop runs inside the event loop's dispatch, so the bench goes
    // on from timers: wait for the link, open the grid, settle, measure, report.
    tolvar::DataDisplay* display = nullptr;
    // State shared by the timers below: cell latencies, the measuring flag that gates their
    // collection, and the value count and CPU reading taken at the start of each window.
    std::vector<double> latencyMs;
    bool measuring = false;
    long valuesBefore = 0;
    double cpu = 0;
    // Last, two strip charts of Charts and Meters over the grid, as its chart cell opens them.
    // A screen already open: settle 2 s, measure the whole process's CPU for ms, print, go on.
    std::function<void(const char*, int, std::function<void()>)> measureScreen =
        [&](const char* title, int ms, std::function<void()> next) {
            // Title, ms and next are captured by value because the timers outlive the call. Only
            // the whole process's CPU is printed here, next to the engine-alone share, with
            // nothing subtracted.
            QTimer::singleShot(2000, [&, title, ms, next] {
                valuesBefore = engine->values;
                cpu = cpuSeconds();
                QTimer::singleShot(ms, [&, title, ms, next] {
                    const double seconds = ms / 1000.0;
                    const double total = (cpuSeconds() - cpu) / seconds;
                    std::printf("%s, %.0f s\n", title, seconds);
                    std::printf("  values from the engine: %.1f/s\n",
                                static_cast<double>(engine->values - valuesBefore) / seconds);
                    std::printf("  CPU: whole process %.1f %% of a core, tool at most %.1f %% "
                                "(engine alone with 14 items %.1f %%; target < 5 %%)\n",
                                total * 100, total * 100, engineShare * 100);
                    next();
                });
            });
        };
    // Stops the engine and quits, so the exec in main returns and cleanup runs.
    auto finish = [&] {
        engine->stop();
        QApplication::quit();
    };
    // Last, two strip charts of Charts and Meters over the grid, as its chart cell opens them.
    std::function<void()> chartsAndMeters = [&] {
        // Entering cell (1, 5) of the grid must leave a Charts and Meters screen current; if it
        // does not, the run ends there without a report.
        main.Button(tolvar::BarButton::Data)->click();
        display = dynamic_cast<tolvar::DataDisplay*>(main.CurrentScreenWindow());
        display->EnterCell(1, 5);
        auto* charts = dynamic_cast<tolvar::ChartsMeters*>(main.CurrentScreenWindow());
        if (!charts) {
            std::fprintf(stderr, "the chart cell opened no Charts and Meters screen\n");
            finish();
            return;
        }
        // Chooses index 1 for the second chart, so two strip charts run during the measurement.
        charts->ChooseSecond(1);
        measureScreen("Charts and Meters, two strip charts", kRunMs, finish);
    };
    // Then the four meters of Sensor Data on the same link.
    std::function<void()> sensorData = [&] {
        main.Button(tolvar::BarButton::SensorData)->click();
        // Measures for half a window, then moves on to Charts and Meters.
        measureScreen("Sensor Data, four meters", kRunMs / 2, chartsAndMeters);
    };
    // Polls every 100 ms until the tool's comm status equals 7; only then is the grid opened and
    // measuring scheduled.
    QTimer linkUp;
    QObject::connect(&linkUp, &QTimer::timeout, [&] {
        if (main.CommStatus() != 7)
            return;
        linkUp.stop();
        main.Button(tolvar::BarButton::Data)->click();
        display = dynamic_cast<tolvar::DataDisplay*>(main.CurrentScreenWindow());
        // The grid is looked up by its object name, and its cell edits are what the latency
        // counts.
        auto* grid = display->findChild<QTableWidget*>("DataGrid");
        // Only column 2 cells written while measuring, and not showing "---", are counted. The row
        // is mapped to its item, and the time since that item's last arrival becomes one latency
        // sample in milliseconds.
        QObject::connect(grid, &QTableWidget::itemChanged, [&](QTableWidgetItem* cell) {
            if (!measuring || cell->column() != 2 || cell->text() == "---")
                return;
            const auto arrived = engine->arrival.find(display->ItemIndexOfRow(cell->row()));
            if (arrived != engine->arrival.end())
                latencyMs.push_back(
                    static_cast<double>(engine->sinceStart.nsecsElapsed() - arrived->second) / 1e6);
        });
        // Settles 2 s before sampling, the same as measureScreen does.
        QTimer::singleShot(2000, [&] {
            measuring = true;
            valuesBefore = engine->values;
            cpu = cpuSeconds();
            QTimer::singleShot(kRunMs, [&] {
                // Whole-process share of one core; the tool's share is this minus the engine-alone
                // share, for example 0.08 - 0.03 printed as 5 %.
                const double total = (cpuSeconds() - cpu) / (kRunMs / 1000.0);
                const long values = engine->values - valuesBefore;
                measuring = false;
                // Sorted for percentiles: with 1000 samples the median is index 500 and the 99th
                // is index 990.
                std::sort(latencyMs.begin(), latencyMs.end());
                std::printf("Data Display, Weber-11 demo vehicle, %d grid rows, %d s\n",
                            display->RowCount() - 1, kRunMs / 1000);
                std::printf("  values from the engine: %.1f/s; cells written: %zu\n",
                            static_cast<double>(values) / (kRunMs / 1000.0), latencyMs.size());
                std::printf("  CPU: whole process %.1f %% of a core, engine alone %.1f %%, "
                            "tool %.1f %% (target < 5 %%)\n",
                            total * 100, engineShare * 100, (total - engineShare) * 100);
                if (!latencyMs.empty())
                    std::printf("  engine to cell: median %.1f ms, 99th %.1f ms, worst %.1f ms "
                                "(main-loop tick %d ms)\n",
                                latencyMs[latencyMs.size() / 2],
                                latencyMs[latencyMs.size() * 99 / 100], latencyMs.back(),
                                main.CurrentSettings().RefreshTimer);
                // Chains on to Sensor Data, which chains to Charts and Meters, which ends with
                // finish.
                sensorData();
            });
        });
    });
    linkUp.start(100);
    QApplication::exec();
    // After the event loop has quit: the window is closed, and ecusim is terminated and waited
    // for.
    main.close();
    ecusim.terminate();
    ecusim.waitForFinished();
    return 0;
}
