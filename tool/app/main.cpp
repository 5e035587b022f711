// SPDX-License-Identifier: GPL-3.0-or-later
// tolvar: the diagnostic tool. tolvar [--demo] [--vehicle ID]
#include "demo_folders.h"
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

#include <csignal>
#include <cstdio>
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

// The options Qt's application object takes out of the command line itself: accepted here so
// that they reach it.
void addQtOptions(QCommandLineParser& parser) {
    for (const char* name : {"platform", "platformpluginpath", "platformtheme", "plugin",
                             "qwindowgeometry", "geometry", "qwindowtitle", "title", "qwindowicon",
                             "icon", "display", "style", "stylesheet", "session"}) {
        QCommandLineOption option(name, {}, "value");
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char* name : {"reverse", "widgetcount", "nograb", "dograb", "sync"}) {
        QCommandLineOption option(name);
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

int wrongCommandLine(const QString& what) {
    std::fprintf(stderr, "tolvar: %s\n", qPrintable(what));
    return 2;
}

} // namespace

int main(int argc, char* argv[]) {
    // The command line is read before the application object opens the display: --version,
    // --help and a wrong option need none, and a wrong option ends with status 2.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    parser.setApplicationDescription("The Tolvar Diagnostic System.");
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption demo("demo", "Run against a simulated ECU on a pseudo-terminal.");
    const QCommandLineOption vehicle("vehicle", "Select vehicle ID at start-up.", "ID");
    parser.addOption(demo);
    parser.addOption(vehicle);
    addQtOptions(parser);
    if (!parser.parse(arguments))
        return wrongCommandLine(parser.errorText());
    if (!parser.positionalArguments().isEmpty())
        return wrongCommandLine("unexpected argument '" + parser.positionalArguments().first() +
                                "'");
    bool vehicleNumber = true;
    const int vehicleId = parser.isSet(vehicle) ? parser.value(vehicle).toInt(&vehicleNumber) : 0;
    if (!vehicleNumber || vehicleId < 0)
        return wrongCommandLine("--vehicle takes a vehicle number, not '" + parser.value(vehicle) +
                                "'");
    if (parser.isSet(version)) {
        std::printf("tolvar %s\n", TOLVAR_VERSION);
        return 0;
    }
    if (parser.isSet(help) || parser.isSet("help-all")) {
        const QCoreApplication app(argc, argv);
        parser.process(arguments); // prints the options and ends
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName("Tolvar Diagnostic System");
    QApplication::setOrganizationName("VKT");
    // Only now, with the display open and the command line taken, is a private bus worth
    // starting; it ends on every return below.
    const auto bus = tolvar::PrivateSessionBus::Ensure(
        QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation));

    // A second start raises the running tool and ends, before it starts a simulator.
    if (tolvar::PresenceService::RaiseOtherTool())
        return 0;
    tolvar::StartOptions options;
    options.programFolder = programFolder();
    options.programDir = QCoreApplication::applicationDirPath();
    options.helperDir = helperFolder();
    options.vehicle = vehicleId;
    // The demo folders of tools that were killed (nobody else removes them).
    tolvar::RemoveStaleDemoFolders(QDir::tempPath());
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
