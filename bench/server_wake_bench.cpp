// SPDX-License-Identifier: GPL-3.0-or-later
// The comm server as the tool meets it: the real eculink2000 on a session bus, polling 14
// items of a Weber-11 (ecusim on a pseudo-terminal) for a client that takes its values in
// batches. Prints the server's share of a core and its wake-ups per exchange beside the
// floor: a bare program that does nothing but wake as often, measured the same way.
#include "live_values.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr int kItems = 14;
// Each exchange reads one frame of seven items.
constexpr int kItemsPerExchange = 7;
constexpr int kSettleMs = 3000;
constexpr int kMeasureMs = 20000;
constexpr const char* kCaption = "Bench Tool";
constexpr const char* kInterface = "org.tolvar.EcuLink2000_T.clsEcu2000";
constexpr int ecuCommOK = 7, ecuData = 2, ecuWeber11 = 32;

// What a process has used so far, summed over its threads: time on a core and the times it
// went to sleep and was woken again.
struct Usage {
    double cpuNs = 0;
    double wakeUps = 0;
};

Usage usageOf(qint64 pid) {
    Usage usage;
    const QDir tasks(QString("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile schedstat(tasks.filePath(task + "/schedstat"));
        if (schedstat.open(QIODevice::ReadOnly))
            usage.cpuNs += schedstat.readAll().split(' ').value(0).toDouble();
        QFile status(tasks.filePath(task + "/status"));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("voluntary_ctxt_switches:"))
                usage.wakeUps += line.split(':').value(1).trimmed().toDouble();
    }
    return usage;
}

// The floor: a process that only sleeps to evenly spaced deadlines, perSecond times a second.
// Prints its time on a core and its wake-ups (as Usage counts them) at the end.
int runFloor(double perSecond, int ms) {
    const auto periodNs = static_cast<long long>(1e9 / perSecond);
    timespec next{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    const timespec start = next;
    timespec cpuStart{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpuStart);
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    const long long wakes = static_cast<long long>(perSecond * ms / 1000.0);
    for (long long i = 0; i < wakes; ++i) {
        next.tv_nsec += periodNs;
        while (next.tv_nsec >= 1'000'000'000) {
            next.tv_nsec -= 1'000'000'000;
            ++next.tv_sec;
        }
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) == EINTR) {
        }
    }
    timespec cpuEnd{}, end{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpuEnd);
    clock_gettime(CLOCK_MONOTONIC, &end);
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    const auto ns = [](const timespec& t) {
        return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
    };
    const double seconds = (ns(end) - ns(start)) / 1e9;
    std::printf("%f %f\n", (ns(cpuEnd) - ns(cpuStart)) / 1e9 / seconds * 100,
                static_cast<double>(after.ru_nvcsw - before.ru_nvcsw) / seconds);
    return 0;
}

// The tool's presence object: the server asks it whether its client's window is there.
class Presence : public QObject {
    Q_OBJECT
public slots:
    bool HasWindow(const QString& caption) { return caption == kCaption; }
};

class ValueCounter : public QObject {
    Q_OBJECT
public:
    long values = 0;
    int lastStatus = -1;
public slots:
    void onNewValues(const LiveValueList& batch) { values += batch.size(); }
    void onCommStatus(int status) { lastStatus = status; }
};

bool waitFor(const std::function<bool()>& done, int ms) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return done();
}

QVariant n(int value) {
    return QVariant::fromValue(static_cast<qint16>(value));
}

struct Figures {
    double cpuShare = 0; // % of a core
    double wakeUpsPerS = 0;
};

// The process's figures while `during` runs.
Figures measure(qint64 pid, const std::function<void()>& during) {
    const Usage before = usageOf(pid);
    QElapsedTimer timer;
    timer.start();
    during();
    const Usage after = usageOf(pid);
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    return {(after.cpuNs - before.cpuNs) / 1e9 / seconds * 100,
            (after.wakeUps - before.wakeUps) / seconds};
}

int runBench(int argc, char** argv) {
    qputenv("QT_NO_GLIB", "1");
    QCoreApplication app(argc, argv);
    RegisterLiveValueTypes();
    const QString bin = QCoreApplication::applicationDirPath();
    QDBusConnection bus = QDBusConnection::sessionBus();
    Presence presence;
    bus.registerObject("/", "org.tolvar.DiagnosticSystem", &presence,
                       QDBusConnection::ExportAllSlots);
    if (!bus.registerService("org.tolvar.DiagnosticSystem")) {
        std::fprintf(stderr, "server_wake_bench: org.tolvar.DiagnosticSystem is taken (is the "
                             "tool running on this bus?)\n");
        return 1;
    }

    QTemporaryDir dir;
    const QString link = dir.filePath("kline");
    QProcess ecusim;
    ecusim.start(bin + "/ecusim", {"--device", QString::number(ecuWeber11), "--pty", link});
    if (!ecusim.waitForStarted() || !waitFor([&] { return QFileInfo::exists(link); }, 5000)) {
        std::fprintf(stderr, "server_wake_bench: ecusim did not start\n");
        return 1;
    }
    const QString service = QString("org.tolvar.EcuLink2000_T.bench%1").arg(getpid());
    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(bin + "/eculink2000", {"--bus-name", service, "--ports", link});
    auto* names = bus.interface();
    if (!server.waitForStarted() ||
        !waitFor([&] { return names->isServiceRegistered(service).value(); }, 5000)) {
        std::fprintf(stderr, "server_wake_bench: eculink2000 did not start\n");
        return 1;
    }

    ValueCounter counter;
    bus.connect(service, "/clsEcu2000", kInterface, "NewValues", &counter,
                SLOT(onNewValues(LiveValueList)));
    bus.connect(service, "/clsEcu2000", kInterface, "CommStatus", &counter,
                SLOT(onCommStatus(int)));
    QDBusInterface ecu(service, "/clsEcu2000", kInterface, bus);
    ecu.setProperty("BatchValues", true);
    ecu.call("RunTask", false);
    ecu.setProperty("ClientName", kCaption);
    ecu.setProperty("Device", ecuWeber11);
    ecu.call("ClearItems");
    // Items over frame 1 and frame 2, one byte each.
    for (int i = 0; i < kItems; ++i) {
        const int frame = i % 2 == 0 ? 1 : 2;
        ecu.call("AddItem", n(i + 1), frame << 16 | (i / 2 + 1), n(1), ecuData);
        ecu.call("Watch", n(i + 1), n(1));
    }
    ecu.call("InitComm", n(1));
    if (!waitFor([&] { return counter.lastStatus == ecuCommOK && counter.values > 0; }, 15000)) {
        std::fprintf(stderr, "server_wake_bench: the link did not come up\n");
        return 1;
    }
    waitFor([] { return false; }, kSettleMs);

    const long valuesBefore = counter.values;
    const Figures serverFigures =
        measure(server.processId(), [] { waitFor([] { return false; }, kMeasureMs); });
    const double values = static_cast<double>(counter.values - valuesBefore);
    const double seconds = kMeasureMs / 1000.0;
    const double exchangesPerS = values / kItemsPerExchange / seconds;

    // The floor, woken as often as the server was.
    QProcess floor;
    floor.start(
        QCoreApplication::applicationFilePath(),
        {"--floor", QString::number(serverFigures.wakeUpsPerS), QString::number(kMeasureMs)});
    floor.waitForFinished(kMeasureMs * 2);
    const QList<QByteArray> floorOut = floor.readAllStandardOutput().trimmed().split(' ');
    const Figures floorFigures{floorOut.value(0).toDouble(), floorOut.value(1).toDouble()};

    std::printf("eculink2000 polling %d items of a Weber-11 over a pseudo-terminal, %d s, for "
                "a client taking batches\n",
                kItems, kMeasureMs / 1000);
    std::printf("  %.1f values/s, %.1f exchanges/s\n", values / seconds, exchangesPerS);
    std::printf("  server: %.3f %% of a core, %.1f wake-ups/s, %.2f wake-ups per exchange\n",
                serverFigures.cpuShare, serverFigures.wakeUpsPerS,
                serverFigures.wakeUpsPerS / exchangesPerS);
    std::printf("  floor (a bare program waking %.1f times/s): %.3f %% of a core\n",
                floorFigures.wakeUpsPerS, floorFigures.cpuShare);
    std::printf("  server / floor: %.2f\n", serverFigures.cpuShare / floorFigures.cpuShare);

    ecu.call("InitComm", n(-1));
    bus.unregisterService("org.tolvar.DiagnosticSystem");
    server.waitForFinished(5000);
    ecusim.terminate();
    ecusim.waitForFinished();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    setvbuf(stdout, nullptr, _IONBF, 0);
    if (argc == 4 && std::string(argv[1]) == "--floor")
        return runFloor(std::atof(argv[2]), std::atoi(argv[3]));
    // A bus of its own where none is given.
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) {
        execlp("dbus-run-session", "dbus-run-session", "--", argv[0], nullptr);
        std::perror("server_wake_bench: dbus-run-session");
        return 1;
    }
    return runBench(argc, argv);
}

#include "server_wake_bench.moc"
