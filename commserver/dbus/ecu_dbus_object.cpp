#include "ecu_dbus_object.h"

#include <QDBusMetaType>
#include <QTimer>

namespace eculink {

EcuDbusObject::EcuDbusObject(QObject* parent) : QObject(parent) {
    qDBusRegisterMetaType<QList<bool>>();
}

QDBusVariant EcuDbusObject::toDBus(const RawValue& value) {
    if (const auto* number = std::get_if<int32_t>(&value))
        return QDBusVariant(QVariant::fromValue(*number));
    const auto& bytes = std::get<Bytes>(value);
    return QDBusVariant(
        QVariant::fromValue(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()))));
}

RawValue EcuDbusObject::fromDBus(const QDBusVariant& value) {
    const QVariant v = value.variant();
    if (v.metaType().id() == QMetaType::QByteArray)
        return v.toByteArray().toStdString();
    if (v.metaType().id() == QMetaType::QString)
        return v.toString().toLatin1().toStdString();
    return static_cast<int32_t>(v.toLongLong());
}

QDBusVariant EcuDbusObject::results() const {
    return QDBusVariant(QVariant::fromValue(QString::fromStdString(ecu_->Results())));
}

void EcuDbusObject::Events::CommStatus(ecuStatus signal) {
    emit object_.CommStatus(static_cast<int>(signal));
}

void EcuDbusObject::Events::NewData(int16_t itemNum, uint32_t timeStamp, const RawValue& rawData) {
    emit object_.NewData(itemNum, static_cast<int>(timeStamp), toDBus(rawData));
}

void EcuDbusObject::Events::NewFaults(int16_t itemNum, uint32_t timeStamp,
                                      const std::string& faultCodes) {
    emit object_.NewFaults(itemNum, static_cast<int>(timeStamp), QString::fromLatin1(faultCodes));
}

void EcuDbusObject::Events::NewFlags(int16_t itemNum, uint32_t timeStamp, int32_t rawFlags) {
    emit object_.NewFlags(itemNum, static_cast<int>(timeStamp), rawFlags);
}

void EcuDbusObject::Events::FaultsCleared(bool success) {
    emit object_.FaultsCleared(success);
}

void EcuDbusObject::Events::CommandComplete(bool success) {
    emit object_.CommandComplete(success);
}

void EcuDbusObject::Events::DamnIt(const std::string& note) {
    emit object_.DamnIt(QString::fromLatin1(note));
}

void EcuDbusObject::AddItem(short itemNum, int addr, short size, int kind) {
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
    const auto filled = ecu_->PortsFree(std::vector<bool>(freePorts.begin(), freePorts.end()));
    return QList<bool>(filled.begin(), filled.end());
}

void EcuDbusObject::InitComm(short portNum) {
    // The link start takes seconds and pumps the loop; the caller gets its reply first.
    QTimer::singleShot(0, this, [this, portNum] { ecu_->InitComm(portNum); });
}

QDBusVariant EcuDbusObject::FlashIdent() {
    ecu_->FlashIdent();
    return QDBusVariant(QVariant::fromValue(QByteArray()));
}

void EcuDbusObject::RunTask(bool asynch) {
    ecu_->RunTask(asynch);
}

} // namespace eculink
