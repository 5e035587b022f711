// SPDX-License-Identifier: GPL-3.0-or-later
#include "e2e_fixture.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <unistd.h>

namespace eculink::test {

namespace {

// NewData and NewFlags carry the item, the time stamp and the raw value as arguments 0, 1 and 2. A
// raw that arrives wrapped in a D-Bus variant is unwrapped, so it compares equal to the
// value.variant() that StatusRecorder stores. A missing argument gives an invalid QVariant, which
// reads as 0.
SeenValue seen(const QDBusMessage& message, int kind) {
    const QList<QVariant> args = message.arguments();
    QVariant raw = args.value(2);
    if (raw.userType() == qMetaTypeId<QDBusVariant>())
        raw = raw.value<QDBusVariant>().variant();
    return {args.value(0).toInt(), kind, args.value(1).toInt(), raw};
}

} // namespace

void PlainValueRecorder::onNewData(const QDBusMessage& message) {
    values << seen(message, LiveValue::kData);
}

void PlainValueRecorder::onNewFlags(const QDBusMessage& message) {
    values << seen(message, LiveValue::kFlags);
}

// The value is cast to qint16, so a number outside -32768..32767 wraps; 40000, for example, goes
// out as -25536.
QVariant n(int value) {
    return QVariant::fromValue(static_cast<qint16>(value));
}

// The condition is checked once more after the loop, so a condition that becomes true on the last
// pass still counts. With ms at 0 the loop body never runs.
bool waitUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer timer;
    timer.start();
    // A short sleep between looks, so that the wait leaves the processor to the server and
    // the strict simulator it times.
    while (!done() && timer.elapsed() < ms) {
        // Queued D-Bus signals reach the recorders only while events are processed here, so
        // without this call no recorder list would ever grow.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return done();
}

void ServerOnBus::SetUp() {
    // Both registrations must come before any reply or signal is demarshalled: QList<bool> for
    // PortsFree, and the live-value types for the NewValues slot.
    qDBusRegisterMetaType<QList<bool>>();
    RegisterLiveValueTypes();
    // The lambda runs on the presence thread, so the "presence" connection and its object belong
    // to that thread. BlockingQueuedConnection holds SetUp until the service name is registered.
    presenceThread_.start();
    presence_.moveToThread(&presenceThread_);
    QMetaObject::invokeMethod(
        &presence_,
        [this] {
            auto bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "presence");
            bus.registerObject("/", "org.tolvar.DiagnosticSystem", &presence_,
                               QDBusConnection::ExportAllSlots);
            bus.registerService("org.tolvar.DiagnosticSystem");
        },
        Qt::BlockingQueuedConnection);
    // Adding the process id to the service name keeps test runs that share one session bus apart.
    service_ = QString("org.tolvar.EcuLink2000_T.test%1").arg(getpid());
}

void ServerOnBus::TearDown() {
    // Each process gets 3 s to end after terminate before it is killed; the second wait reaps a
    // killed process.
    for (QProcess* process : {&server_, &ecusim_}) {
        if (process->state() != QProcess::NotRunning) {
            process->terminate();
            if (!process->waitForFinished(3000))
                process->kill();
            process->waitForFinished();
        }
    }
    // The named connection is dropped on the thread that opened it, before that thread is told to
    // quit.
    QMetaObject::invokeMethod(
        &presence_, [] { QDBusConnection::disconnectFromBus("presence"); },
        Qt::BlockingQueuedConnection);
    presenceThread_.quit();
    presenceThread_.wait();
}

// Failures here are EXPECTs, not ASSERTs, because the function returns a value. The path is
// returned only once ecusim has created it, since the server opens it by name.
QString ServerOnBus::startEcusim(int device, const QStringList& extra) {
    const QString link = scratch_.filePath("kline");
    ecusim_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Strict: the server must keep the K-line timing a real controller holds it to.
    ecusim_.start(ECUSIM_PATH,
                  QStringList{"--device", QString::number(device), "--pty", link, "--strict"} +
                      extra);
    EXPECT_TRUE(ecusim_.waitForStarted());
    EXPECT_TRUE(waitUntil([&] { return QFileInfo::exists(link); }, 5000));
    return link;
}

void ServerOnBus::startServer(const QStringList& ports) {
    server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server_.start(ECULINK2000_PATH, {"--bus-name", service_, "--ports", ports.join(',')});
    ASSERT_TRUE(server_.waitForStarted());
    auto* names = QDBusConnection::sessionBus().interface();
    // The bus name must be registered before the QDBusInterface is built, or the interface would
    // find no object.
    ASSERT_TRUE(waitUntil([&] { return names->isServiceRegistered(service_).value(); }, 5000));
    ecu_ = std::make_unique<QDBusInterface>(service_, "/clsEcu2000",
                                            "org.tolvar.EcuLink2000_T.clsEcu2000");
    ASSERT_TRUE(ecu_->isValid());
    // Batching is asked for on the fixture's connection before any subscription, so NewValues
    // carries this client's values from the start.
    ecu_->setProperty("BatchValues", true);
    QDBusConnection::sessionBus().connect(service_, "/clsEcu2000",
                                          "org.tolvar.EcuLink2000_T.clsEcu2000", "CommStatus",
                                          &recorder_, SLOT(onCommStatus(int)));
    QDBusConnection::sessionBus().connect(service_, "/clsEcu2000",
                                          "org.tolvar.EcuLink2000_T.clsEcu2000", "NewValues",
                                          &recorder_, SLOT(onNewValues(LiveValueList)));
    QDBusConnection::sessionBus().connect(service_, "/clsEcu2000",
                                          "org.tolvar.EcuLink2000_T.clsEcu2000", "NewFaults",
                                          &recorder_, SLOT(onNewFaults(short, int, QString)));
}

QDBusMessage ServerOnBus::call(const QString& method, const QVariantList& args) {
    return ecu_->callWithArgumentList(QDBus::Block, method, args);
}

} // namespace eculink::test
