// SPDX-License-Identifier: GPL-3.0-or-later
#include "ecu_dbus_object.h"

#include <QAbstractEventDispatcher>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QTimer>

#include <utility>

namespace eculink {

namespace {

// Builds the refusal text shared by property writes and method arguments, for example "ClientName:
// 5000 characters, more than the 4096 this server takes."
QString tooLong(const QString& argument, qsizetype length, qsizetype limit) {
    return QString("%1: %2 characters, more than the %3 this server takes.")
        .arg(argument)
        .arg(length)
        .arg(limit);
}

// The devices of ecuDevices, one bit each, and ecuNone, the server's start value.
bool isKnownDevice(int device) {
    // device & (device - 1) clears the lowest set bit, so it is zero only for a single-bit value.
    // 4 & 3 is 0 and passes, but 6 & 5 is 4 and is refused. Zero, negatives and values above
    // ecuDelphi are refused unless they equal ecuNone.
    return device == ecuNone || (device > 0 && device <= ecuDelphi && (device & (device - 1)) == 0);
}

// Byte arrays count bytes and strings count UTF-16 units. Any other type, such as a number, counts
// as 0, so the length limits never refuse it.
qsizetype lengthOf(const QVariant& value) {
    if (value.metaType().id() == QMetaType::QByteArray)
        return value.toByteArray().size();
    if (value.metaType().id() == QMetaType::QString)
        return value.toString().size();
    return 0;
}

} // namespace

EcuDbusObject::EcuDbusObject(QObject* parent) : QObject(parent) {
    // Registers the types so that PortsFree's list of booleans and the NewValues batches can be
    // marshalled onto the bus.
    qDBusRegisterMetaType<QList<bool>>();
    RegisterLiveValueTypes();
    // Only departures are watched. When a batch client leaves the bus, its name is dropped and no
    // longer watched, so sendNewValues stops addressing it.
    batchClientWatch_.setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    connect(&batchClientWatch_, &QDBusServiceWatcher::serviceUnregistered, this,
            [this](const QString& client) {
                batchClients_.remove(client);
                batchClientWatch_.removeWatchedService(client);
            });
}

// The answer depends on who asks: the unique name of the calling message's sender. A call from
// inside the process, not through the bus, gets false.
bool EcuDbusObject::batchValues() const {
    return calledFromDBus() && batchClients_.contains(message().service());
}

void EcuDbusObject::setBatchValues(bool on) {
    // Outside a bus call there is no sender to name, so the write does nothing.
    if (!calledFromDBus())
        return;
    const QString client = message().service();
    if (!on) {
        batchClients_.remove(client);
        batchClientWatch_.removeWatchedService(client);
        return;
    }
    // A second enabling call from the same client returns here, so the watcher does not get the
    // name twice.
    if (batchClients_.contains(client))
        return;
    // batchBus_ keeps the connection of the latest enabling call. Every batch goes out on it, and
    // the watcher follows it.
    batchBus_ = connection();
    batchClientWatch_.setConnection(batchBus_);
    batchClientWatch_.addWatchedService(client);
    batchClients_.insert(client);
}

void EcuDbusObject::sendNewValues(const LiveValueList& values) {
    for (const QString& client : std::as_const(batchClients_)) {
        // A targeted signal goes to one unique name instead of being broadcast, so clients that
        // did not ask for batches never see NewValues.
        auto signal = QDBusMessage::createTargetedSignal(
            client, "/clsEcu2000", "org.tolvar.EcuLink2000_T.clsEcu2000", "NewValues");
        signal << QVariant::fromValue(values);
        batchBus_.send(signal);
    }
}

// Integers cross as an int variant. Bytes are copied with an explicit size, so zero bytes inside
// the value are kept.
QDBusVariant EcuDbusObject::toDBus(const RawValue& value) {
    if (const auto* number = std::get_if<int32_t>(&value))
        return QDBusVariant(QVariant::fromValue(*number));
    const auto& bytes = std::get<Bytes>(value);
    return QDBusVariant(
        QVariant::fromValue(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()))));
}

// Byte arrays are taken as they are. Strings become one byte per character through Latin-1.
// Anything else is read as a long long and narrowed to int32.
RawValue EcuDbusObject::fromDBus(const QDBusVariant& value) {
    const QVariant v = value.variant();
    if (v.metaType().id() == QMetaType::QByteArray)
        return v.toByteArray().toStdString();
    if (v.metaType().id() == QMetaType::QString)
        return v.toString().toLatin1().toStdString();
    return static_cast<int32_t>(v.toLongLong());
}

// The Device rule is checked first; after it, any text or byte value over kMaxTextLength is
// refused. An empty result means the value is taken.
QString EcuDbusObject::refusal(const QString& property, const QVariant& value) {
    if (property == "Device" && !isKnownDevice(value.toInt()))
        return QString("Device: %1 is not one of the ecuDevices values.").arg(value.toInt());
    if (lengthOf(value) > kMaxTextLength)
        return tooLong(property, lengthOf(value), kMaxTextLength);
    return {};
}

// The InvalidArgs error replaces the slot's normal reply. Returning true makes the slot skip the
// engine call, so a 20000-byte FlashWrite block, over 16384, never reaches the engine.
bool EcuDbusObject::refuseLong(const QString& argument, qsizetype length, qsizetype limit) {
    if (length <= limit)
        return false;
    sendErrorReply(QDBusError::InvalidArgs, tooLong(argument, length, limit));
    return true;
}

QDBusVariant EcuDbusObject::results() const {
    return QDBusVariant(QVariant::fromValue(QString::fromStdString(ecu_->Results())));
}

EcuDbusObject::Events::Events(EcuDbusObject& object) : object_(object) {
    // A reply's values are handed out one after another with no wait between them: the batch
    // leaves when the server next waits for the line, which costs no extra wake-up. The timer
    // bounds the delay when the server is busy for longer.
    constexpr int kBatchMs = 20;
    // The timer is single-shot and started by the first queued value, so a batch waits at most 20
    // ms from its first value, not from its last.
    batchTimer_.setSingleShot(true);
    batchTimer_.setInterval(kBatchMs);
    QObject::connect(&batchTimer_, &QTimer::timeout, [this] { sendBatch(); });
    // The connection's context is batchTimer_, so it ends with the timer. If no dispatcher exists
    // yet, only the timer sends batches.
    if (auto* loop = QAbstractEventDispatcher::instance())
        QObject::connect(loop, &QAbstractEventDispatcher::aboutToBlock, &batchTimer_,
                         [this] { sendBatch(); });
}

void EcuDbusObject::Events::queue(LiveValue value) {
    // Without batch clients, values are not kept at all.
    if (object_.batchClients_.isEmpty())
        return;
    batch_.append(std::move(value));
    // A running timer is not restarted, so later values do not push the deadline back.
    if (!batchTimer_.isActive())
        batchTimer_.start();
}

void EcuDbusObject::Events::sendBatch() {
    // The timer is stopped first, so a pending timeout does not fire again after a flush.
    // std::exchange empties batch_ before sending, so the next value starts a fresh batch.
    batchTimer_.stop();
    if (batch_.isEmpty())
        return;
    object_.sendNewValues(std::exchange(batch_, {}));
}

void EcuDbusObject::Events::CommStatus(ecuStatus signal) {
    // The queued values leave before the status signal, keeping the order of events for batch
    // clients.
    sendBatch();
    emit object_.CommStatus(static_cast<int>(signal));
}

void EcuDbusObject::Events::NewData(int16_t itemNum, uint32_t timeStamp, const RawValue& rawData) {
    // The value is converted once and used for both the per-value signal and the batch. A tick
    // past 2^31 shows as a negative int on the bus.
    const QDBusVariant raw = toDBus(rawData);
    emit object_.NewData(itemNum, static_cast<int>(timeStamp), raw);
    queue({itemNum, LiveValue::kData, static_cast<qint32>(timeStamp), raw});
}

void EcuDbusObject::Events::NewFaults(int16_t itemNum, uint32_t timeStamp,
                                      const std::string& faultCodes) {
    sendBatch();
    emit object_.NewFaults(itemNum, static_cast<int>(timeStamp), QString::fromLatin1(faultCodes));
}

void EcuDbusObject::Events::NewFlags(int16_t itemNum, uint32_t timeStamp, int32_t rawFlags) {
    emit object_.NewFlags(itemNum, static_cast<int>(timeStamp), rawFlags);
    queue({itemNum, LiveValue::kFlags, static_cast<qint32>(timeStamp),
           QDBusVariant(QVariant::fromValue(rawFlags))});
}

void EcuDbusObject::Events::FaultsCleared(bool success) {
    sendBatch();
    emit object_.FaultsCleared(success);
}

void EcuDbusObject::Events::CommandComplete(bool success) {
    sendBatch();
    emit object_.CommandComplete(success);
}

void EcuDbusObject::Events::DamnIt(const std::string& note) {
    sendBatch();
    emit object_.DamnIt(QString::fromLatin1(note));
}

void EcuDbusObject::TellClient(const QString& note) {
    // The note crosses to the engine as Latin-1, one byte per character.
    if (!refuseLong("TellClient note", note.size(), kMaxTextLength))
        ecu_->TellClient(note.toLatin1().toStdString());
}

void EcuDbusObject::FlashWrite(const QByteArray& dataBlock) {
    // Flash blocks have their own limit, kMaxFlashBlock, instead of the text limit.
    if (!refuseLong("FlashWrite dataBlock", dataBlock.size(), kMaxFlashBlock))
        ecu_->FlashWrite(dataBlock.toStdString());
}

void EcuDbusObject::PacketNotify(const QDBusVariant& rawInfo) {
    if (!refuseLong("PacketNotify rawInfo", lengthOf(rawInfo.variant()), kMaxTextLength))
        ecu_->PacketNotify(fromDBus(rawInfo));
}

void EcuDbusObject::AddItem(short itemNum, int addr, short size, int kind) {
    // A WatchTableRangeError becomes a bus error named kOutOfRangeError with the engine's message.
    // Other exceptions are not caught here.
    try {
        ecu_->AddItem(itemNum, addr, size, static_cast<ecuKind>(kind));
    } catch (const WatchTableRangeError& error) {
        sendErrorReply(kOutOfRangeError, QString::fromStdString(error.what()));
    }
}

void EcuDbusObject::Watch(short itemNum, short Priority) {
    try {
        ecu_->Watch(itemNum, Priority);
    } catch (const WatchTableRangeError& error) {
        sendErrorReply(kOutOfRangeError, QString::fromStdString(error.what()));
    }
}

QList<bool> EcuDbusObject::PortsFree(const QList<bool>& freePorts) {
    // The list is copied into a std::vector<bool> for the engine, and the engine's answer is
    // copied back.
    const auto filled = ecu_->PortsFree(std::vector<bool>(freePorts.begin(), freePorts.end()));
    return QList<bool>(filled.begin(), filled.end());
}

void EcuDbusObject::InitComm(short portNum) {
    // The link start takes seconds and pumps the loop; the caller gets its reply first.
    QTimer::singleShot(0, this, [this, portNum] { ecu_->InitComm(portNum); });
}

// The reply is always an empty byte array, whatever ecu_->FlashIdent does.
QDBusVariant EcuDbusObject::FlashIdent() {
    ecu_->FlashIdent();
    return QDBusVariant(QVariant::fromValue(QByteArray()));
}

void EcuDbusObject::RunTask(bool asynch) {
    ecu_->RunTask(asynch);
}

} // namespace eculink
