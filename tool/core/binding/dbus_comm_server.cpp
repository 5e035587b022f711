// SPDX-License-Identifier: GPL-3.0-or-later
#include "binding/dbus_comm_server.h"

#include "clsecu2000_interface.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

namespace tolvar {

namespace {

// Time limit for each call through the proxy. A server that does not answer within 3 s gives an
// invalid reply, which the readers below turn into an empty string or 0.
constexpr int kCallTimeoutMs = 3000;
// Start gives up when the started process has not taken its bus name within 10 s.
constexpr int kStartTimeoutMs = 10000;

// A property that could not be read comes back as an invalid QVariant, whose toString() is empty,
// so the text readers then give "".
std::string text(const QVariant& value) {
    return value.toString().toStdString();
}

} // namespace

// Unwraps at most one QDBusVariant layer, then sorts by type. Bytes 0x1A 0x2B become "1A2B", and
// text stays as it is. Anything else is read with toLongLong() and narrowed to 32 bits, so a value
// that is not a number gives 0.
RawData RawFromVariant(const QVariant& value) {
    QVariant inner = value;
    // The exact type is checked, so only a value that really holds a QDBusVariant is unwrapped.
    if (inner.canConvert<QDBusVariant>() && inner.userType() == qMetaTypeId<QDBusVariant>())
        inner = inner.value<QDBusVariant>().variant();
    if (inner.userType() == QMetaType::QByteArray)
        return inner.toByteArray().toHex().toUpper().toStdString();
    if (inner.userType() == QMetaType::QString)
        return inner.toString().toStdString();
    return static_cast<int32_t>(inner.toLongLong());
}

DbusCommServer::DbusCommServer(const QString& program, const QString& busName,
                               const QStringList& ports, int kind, ServerEventSink& sink)
    : program_(program), busName_(busName), ports_(ports), kind_(kind), sink_(sink) {
    RegisterLiveValueTypes();
}

DbusCommServer::~DbusCommServer() = default;

bool DbusCommServer::Start() {
    // With bus name "b" and ports {"1","2"}, the arguments are "--bus-name b --ports 1,2". An
    // empty port table leaves out "--ports".
    QStringList args{"--bus-name", busName_};
    if (!ports_.isEmpty())
        args << "--ports" << ports_.join(',');
    // The server lives on after this object: it ends itself once its client is gone.
    if (!QProcess::startDetached(program_, args))
        return false;
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    QElapsedTimer waited;
    waited.start();
    // Polls the bus until the new process owns its name. Each round handles UI events for up to 20
    // ms and then sleeps 10 ms. Once 10 s have passed, Start returns false.
    while (!bus->isServiceRegistered(busName_)) {
        if (waited.elapsed() > kStartTimeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    // The proxy exists only from here on. Before it does, every member finds proxy_ null and does
    // nothing or returns an empty value.
    proxy_ = std::make_unique<OrgTolvarEcuLink2000_TClsEcu2000Interface>(
        busName_, "/clsEcu2000", QDBusConnection::sessionBus());
    proxy_->setTimeout(kCallTimeoutMs);
    // Must follow the proxy's creation, because connectEvents reads a server property through it
    // to choose the data signal.
    connectEvents();
    // Parented to this object, so it goes away with it. The name is released whenever the server's
    // process ends, and the sink is then told through OnServerGone.
    auto* watcher = new QDBusServiceWatcher(busName_, QDBusConnection::sessionBus(),
                                            QDBusServiceWatcher::WatchForUnregistration, this);
    connect(watcher, &QDBusServiceWatcher::serviceUnregistered, this,
            [this] { sink_.OnServerGone(this); });
    return true;
}

void DbusCommServer::connectEvents() {
    auto* p = proxy_.get();
    connect(p, &OrgTolvarEcuLink2000_TClsEcu2000Interface::CommStatus, this,
            [this](int status) { sink_.OnCommStatus(status); });
    // A poll of many items costs one batch instead of a signal per value: asked for, and
    // taken where the server says it sends them (the older server sends NewData only).
    setServerProperty("BatchValues", true);
    // The property is set and then read back. A server without "BatchValues" yields an invalid
    // read, whose toBool() is false, so the per-value NewData signal is used.
    if (serverProperty("BatchValues").toBool()) {
        connect(p, &OrgTolvarEcuLink2000_TClsEcu2000Interface::NewValues, this,
                [this](const LiveValueList& values) { onNewValues(values); });
    } else {
        // The proxy does not relay signals with a variant argument: this one is taken from
        // the bus as a whole message.
        QDBusConnection::sessionBus().connect(busName_, "/clsEcu2000",
                                              "org.tolvar.EcuLink2000_T.clsEcu2000", "NewData",
                                              this, SLOT(onNewData(QDBusMessage)));
    }
    // The item number comes as a D-Bus short and the time stamp as an int. They pass to the sink
    // unchanged, with the fault text converted to std::string.
    connect(p, &OrgTolvarEcuLink2000_TClsEcu2000Interface::NewFaults, this,
            [this](short item, int timeStamp, const QString& faults) {
                sink_.OnNewFaults(item, timeStamp, faults.toStdString());
            });
    connect(p, &OrgTolvarEcuLink2000_TClsEcu2000Interface::FaultsCleared, this,
            [this](bool success) { sink_.OnFaultsCleared(success); });
    // The reflash screen needs the "flashStatus=" notes of either server; the test
    // results are the older server's way only.
    connect(p, &OrgTolvarEcuLink2000_TClsEcu2000Interface::DamnIt, this,
            [this](const QString& note) { sink_.OnDamnIt(note.toStdString()); });
    // Only the older server kind gets its command results relayed. With the ECU link 2000 server,
    // OnCommandComplete is never called from here.
    if (kind_ == kOlderServer)
        connect(p, &OrgTolvarEcuLink2000_TClsEcu2000Interface::CommandComplete, this,
                [this](bool success) { sink_.OnCommandComplete(success); });
}

void DbusCommServer::onNewData(const QDBusMessage& message) {
    const QList<QVariant> args = message.arguments();
    // NewData carries item number, time stamp and value. A message with any other argument count
    // is dropped without telling the sink.
    if (args.size() != 3)
        return;
    // The item number is narrowed to 16 bits, matching the sink's itemNum type.
    sink_.OnNewData(static_cast<int16_t>(args[0].toInt()), args[1].toInt(),
                    RawFromVariant(args[2]));
}

void DbusCommServer::onNewValues(const LiveValueList& values) {
    // Flag items are read from their data item's value, as with the older server.
    for (const LiveValue& value : values)
        if (value.kind == LiveValue::kData)
            sink_.OnNewData(value.itemNum, value.timeStamp, RawFromVariant(value.raw.variant()));
}

QVariant DbusCommServer::serverProperty(const char* name) {
    // Without a proxy the read is an invalid QVariant, so Device() then gives 0 and Ready() gives
    // false.
    return proxy_ ? proxy_->property(name) : QVariant();
}

void DbusCommServer::setServerProperty(const char* name, const QVariant& value) {
    if (proxy_)
        proxy_->setProperty(name, value);
}

void DbusCommServer::ClearItems() {
    if (proxy_)
        proxy_->ClearItems().waitForFinished();
}

void DbusCommServer::AddItem(int16_t itemNum, int32_t addr, int16_t size, int32_t kind) {
    if (proxy_)
        proxy_->AddItem(itemNum, addr, size, kind).waitForFinished();
}

void DbusCommServer::SetClientName(const std::string& name) {
    setServerProperty("ClientName", QString::fromStdString(name));
}

std::string DbusCommServer::ClientName() {
    return text(serverProperty("ClientName"));
}

void DbusCommServer::SetDebugMode(bool on) {
    setServerProperty("DebugMode", on);
}

void DbusCommServer::SetDevice(int32_t device) {
    setServerProperty("Device", device);
}

int32_t DbusCommServer::Device() {
    return serverProperty("Device").toInt();
}

bool DbusCommServer::Ready() {
    return serverProperty("Ready").toBool();
}

std::string DbusCommServer::IdSoftware() {
    return text(serverProperty("idSoftware"));
}

std::string DbusCommServer::IdHardware() {
    return text(serverProperty("idHardware"));
}

std::string DbusCommServer::IdCustomer() {
    return text(serverProperty("idCustomer"));
}

void DbusCommServer::RunTask(bool run) {
    if (proxy_)
        proxy_->RunTask(run).waitForFinished();
}

void DbusCommServer::InitComm(int16_t port) {
    if (proxy_)
        proxy_->InitComm(port).waitForFinished();
}

void DbusCommServer::Watch(int16_t itemNum, int16_t priority) {
    if (proxy_)
        proxy_->Watch(itemNum, priority).waitForFinished();
}

void DbusCommServer::SetPullup(bool on) {
    setServerProperty("Pullup", on);
}

void DbusCommServer::ClearFaults() {
    if (proxy_)
        proxy_->ClearFaults().waitForFinished();
}

std::string DbusCommServer::GetInfo(int16_t index) {
    if (!proxy_)
        return {};
    // An error or a timeout leaves the reply invalid, and the caller gets an empty string.
    QDBusPendingReply<QString> reply = proxy_->GetInfo(index);
    reply.waitForFinished();
    return reply.isValid() ? reply.value().toStdString() : std::string();
}

void DbusCommServer::Command(int16_t command) {
    // The proxy's member for this call is the lower-case "command".
    if (proxy_)
        proxy_->command(command).waitForFinished();
}

void DbusCommServer::SetBaseTimingMode(bool on) {
    setServerProperty("BaseTimingMode", on);
}

RawData DbusCommServer::FlashIdent() {
    // Without a proxy, or on an invalid reply, the result is the number 0 rather than an empty
    // string.
    if (!proxy_)
        return int32_t{0};
    QDBusPendingReply<QDBusVariant> reply = proxy_->FlashIdent();
    reply.waitForFinished();
    return reply.isValid() ? RawFromVariant(reply.value().variant()) : RawData{int32_t{0}};
}

int16_t DbusCommServer::FlashInit() {
    if (!proxy_)
        return 0;
    // On an invalid reply FlashInit gives 0, the same value as when no server is there.
    QDBusPendingReply<short> reply = proxy_->FlashInit();
    reply.waitForFinished();
    return reply.isValid() ? reply.value() : int16_t{0};
}

void DbusCommServer::FlashReadCalText() {
    if (proxy_)
        proxy_->FlashReadCalText().waitForFinished();
}

void DbusCommServer::FlashWrite(const std::vector<uint8_t>& block) {
    if (proxy_)
        proxy_
            ->FlashWrite(QByteArray(reinterpret_cast<const char*>(block.data()),
                                    static_cast<qsizetype>(block.size())))
            .waitForFinished();
}

void DbusCommServer::FlashVerify(int32_t targetValue) {
    if (proxy_)
        proxy_->FlashVerify(targetValue).waitForFinished();
}

void DbusCommServer::FlashAbort() {
    if (proxy_)
        proxy_->FlashAbort().waitForFinished();
}

} // namespace tolvar
