// SPDX-License-Identifier: GPL-3.0-or-later
#include "bus_loss_watch.h"
#include "cls_ecu2000.h"
#include "clsecu2000_adaptor.h"
#include "comm_thread.h"
#include "dbus_server_host.h"
#include "ecu_dbus_object.h"
#include "families.h"
#include "port_table.h"
#include "property_guard.h"
#include "qt_clock.h"
#include "qt_serial_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QStandardPaths>

#include <cstdio>

namespace {

// The folder follows the XDG rule: $XDG_STATE_HOME when it is set and not empty, otherwise
// ~/.local/state under the home folder, with the server's own subfolder appended in both cases.
QString stateFolder() {
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + "/.local/state";
    return base + "/tolvar";
}

} // namespace

int main(int argc, char* argv[]) {
    // The plain Unix event loop: it wakes for every byte on the line, and the GLib one costs
    // more per wake-up.
    qputenv("QT_NO_GLIB", "1");
    // QT_NO_GLIB is set above this line because the event dispatcher is chosen when the
    // application object is built; setting it afterwards would have no effect.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("eculink2000");
    QCoreApplication::setApplicationVersion(ECULINK_VERSION);

    QCommandLineParser parser;
    parser.setApplicationDescription("Comm server: owns the K-line port and speaks the ECU "
                                     "protocols for its client over D-Bus.");
    parser.addHelpOption();
    parser.addVersionOption();
    QCommandLineOption busName("bus-name", "Well-known name to own on the session bus.", "name",
                               "org.tolvar.EcuLink2000_T");
    QCommandLineOption ports("ports", "Port table: device paths, port 1 first.", "paths");
    QCommandLineOption nameTimeout(
        "name-timeout", "End once a link check finds no client name set within this time.", "ms");
    parser.addOptions({busName, ports, nameTimeout});
    // process() itself handles --help and --version, and it exits on an unknown option, so the
    // code below only runs with accepted options.
    parser.process(app);

    // An explicit --ports list replaces detection entirely. Port numbers used later are 1-based
    // positions in this table.
    const eculink::PortTable table = parser.isSet(ports)
                                         ? eculink::ParsePortList(parser.value(ports).toStdString())
                                         : eculink::DetectPorts();

    // The check comes before anything is built, so a missing bus ends the process with status 1
    // and nothing half set up.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fprintf(stderr, "eculink2000: no session bus: %s\n",
                     qPrintable(bus.lastError().message()));
        return 1;
    }

    eculink::QtClock clock;
    eculink::QtSerialLine serial(table);
    eculink::DbusServerHost host(bus);
    eculink::ServerIdentity identity{stateFolder().toStdString(), "EcuLink2000_T", ECULINK_VERSION};
    // Each object takes references to the ones declared before it, so this order must hold; they
    // are destroyed in reverse order when main returns, which keeps every reference valid until
    // its user is gone.
    eculink::CommThread thread(clock, serial, host, identity);
    eculink::Families families(thread);
    eculink::EcuDbusObject object;
    eculink::clsEcu2000 ecu(thread, object.events(), host);
    object.bind(ecu);
    // The adaptor is attached to the object before the registration below, so the exported object
    // carries the adaptor's interface.
    auto* adaptor = new ClsEcu2000Adaptor(&object);
    new eculink::PropertyGuard(&object, *adaptor, bus, &eculink::EcuDbusObject::refusal);

    // Without its bus nobody can reach the server: it ends as when its client is gone.
    eculink::BusLossWatch busLoss(bus, [&thread] { thread.dieGracefully(); });

    // The value is in milliseconds; toInt() gives 0 for text that is not a number.
    if (parser.isSet(nameTimeout)) {
        thread.tmrDieIfNotSet->setInterval(parser.value(nameTimeout).toInt());
        thread.tmrDieIfNotSet->setEnabled(true);
    }

    // The object path is registered before the name is owned, so a client that waits for the name
    // can call the path as soon as the name appears.
    if (!bus.registerObject("/clsEcu2000", &object)) {
        std::fprintf(stderr, "eculink2000: cannot register /clsEcu2000\n");
        return 1;
    }
    // This fails when another process already owns the name; the server then exits with status 1
    // instead of running unreachable.
    if (!bus.registerService(parser.value(busName))) {
        std::fprintf(stderr, "eculink2000: cannot own %s: %s\n", qPrintable(parser.value(busName)),
                     qPrintable(bus.lastError().message()));
        return 1;
    }
    // Runs until something quits the loop, for example dieGracefully() after bus loss.
    return app.exec();
}
