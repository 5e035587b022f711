// SPDX-License-Identifier: GPL-3.0-or-later
// eculinkserver: the stand-in for the older comm server EcuLinkServer_T.
#include "clsecu2000_standin_adaptor.h"
#include "standin_server.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDBusConnection>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("Stand-in for the older comm server: reports no ECU.");
    parser.addHelpOption();
    const QCommandLineOption busName("bus-name", "Bus name to take.", "NAME",
                                     "org.tolvar.EcuLinkServer_T");
    // The option is accepted only so that process() does not reject a command line that passes
    // --ports; its value is never read.
    const QCommandLineOption ports("ports", "Port table (ignored).", "LIST");
    parser.addOption(busName);
    parser.addOption(ports);
    parser.process(app);

    QDBusConnection bus = QDBusConnection::sessionBus();
    eculink::DbusServerHost host(bus);
    eculink::StandInServer server(host);
    // The adaptor is attached before registration, so the exported object carries its interface.
    new ClsEcu2000Adaptor(&server);
    // There is no separate bus check here: without a session bus connection, registerObject fails
    // and the same message is printed.
    if (!bus.registerObject("/clsEcu2000", &server) ||
        !bus.registerService(parser.value(busName))) {
        std::fprintf(stderr, "eculinkserver: cannot take %s on the session bus\n",
                     qPrintable(parser.value(busName)));
        return 1;
    }
    return QCoreApplication::exec();
}
