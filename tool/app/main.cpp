// SPDX-License-Identifier: GPL-3.0-or-later
// tolvar: the diagnostic tool. tolvar [--demo] [--vehicle ID]
#include "demo_simulator.h"
#include "main_window/main_window.h"
#include "presence/presence_service.h"
#include "screen_table.h"
#include "session_bus.h"
#include "windows/theme.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QSocketNotifier>
#include <QStandardPaths>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The data folder next to the programs: share/tolvar of an installation, or the build
// tree's data folder.
QString programFolder() {
    const QDir bin(QCoreApplication::applicationDirPath());
    for (const char* candidate : {"../share/tolvar", "../data"})
        if (bin.exists(candidate))
            return QDir::cleanPath(bin.absoluteFilePath(candidate));
    return bin.absolutePath();
}

// The programs only the tool starts: libexec/tolvar of an installation, off the PATH, or
// beside the tool in the build tree.
QString helperFolder() {
    const QDir bin(QCoreApplication::applicationDirPath());
    return bin.exists("../libexec/tolvar")
               ? QDir::cleanPath(bin.absoluteFilePath("../libexec/tolvar"))
               : bin.absolutePath();
}

int signalPipe[2] = {-1, -1};

void onSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

// SIGTERM and SIGINT end the tool as F12 does: its comm server and simulator end with it.
void endOnSignals(tolvar::MainWindow& main) {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &main);
    QObject::connect(notifier, &QSocketNotifier::activated, &main, [&main] {
        char byte = 0;
        [[maybe_unused]] const auto got = ::read(signalPipe[0], &byte, 1);
        main.close();
    });
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
}

} // namespace

int main(int argc, char* argv[]) {
    // The usage text needs no window: it prints also where no display is open.
    const bool helpOnly = std::any_of(argv + 1, argv + argc, [](const char* arg) {
        return std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "--help") == 0 ||
               std::strcmp(arg, "--help-all") == 0;
    });
    if (helpOnly && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName("Tolvar Diagnostic System");
    QApplication::setOrganizationName("VKT");
    QCommandLineParser parser;
    parser.setApplicationDescription("The Tolvar Diagnostic System.");
    parser.addHelpOption();
    const QCommandLineOption demo("demo", "Run against a simulated ECU on a pseudo-terminal.");
    const QCommandLineOption vehicle("vehicle", "Select vehicle ID at start-up.", "ID");
    parser.addOption(demo);
    parser.addOption(vehicle);
    parser.process(app);
    // Only now, with the display open and the command line taken (--help and a wrong option
    // end inside process()), is a private bus worth starting; it ends on every return below.
    const auto bus = tolvar::PrivateSessionBus::Ensure(
        QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation));

    // A second start raises the running tool and ends, before it starts a simulator.
    if (tolvar::PresenceService::RaiseOtherTool())
        return 0;
    tolvar::StartOptions options;
    options.programFolder = programFolder();
    options.programDir = QCoreApplication::applicationDirPath();
    options.helperDir = helperFolder();
    options.vehicle = parser.value(vehicle).toInt();
    std::unique_ptr<tolvar::DemoSimulator> simulator;
    if (parser.isSet(demo)) {
        simulator = std::make_unique<tolvar::DemoSimulator>(options.helperDir + "/ecusim");
        options.ports = {simulator->PortPath()};
        options.deviceChosen = [&simulator](int32_t device) { simulator->Run(device); };
        simulator->Run(32);
    }
    tolvar::ApplyThemeStyle(app);
    int result = 0;
    {
        tolvar::MainWindow main(options);
        tolvar::RegisterScreens(main);
        endOnSignals(main);
        if (!main.Startup())
            return 0;
        result = QApplication::exec();
    }
    simulator.reset();
    return result;
}
