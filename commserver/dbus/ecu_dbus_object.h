// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cls_ecu2000.h"
#include "live_values.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QList>
#include <QObject>
#include <QSet>
#include <QTimer>

namespace eculink {

// The clsEcu2000 object as the session bus sees it: properties, methods and signals with
// the automation names, forwarded to the engine's object. Raw-byte texts cross as Latin-1.
class EcuDbusObject : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_PROPERTY(short ecuActive READ ecuActive WRITE setEcuActive)
    Q_PROPERTY(int ecuFlashMode READ ecuFlashMode WRITE setEcuFlashMode)
    Q_PROPERTY(QString ecuResults READ ecuResults WRITE setEcuResults)
    Q_PROPERTY(bool ecuGetCalText READ ecuGetCalText WRITE setEcuGetCalText)
    Q_PROPERTY(bool Ready READ ready)
    Q_PROPERTY(bool Busy READ busy WRITE setBusy)
    Q_PROPERTY(int State READ state)
    Q_PROPERTY(QDBusVariant Results READ results)
    Q_PROPERTY(bool Pullup READ pullup WRITE setPullup)
    Q_PROPERTY(short portNum READ portNum)
    Q_PROPERTY(bool DebugMode READ debugMode WRITE setDebugMode)
    Q_PROPERTY(int Device READ device WRITE setDevice)
    Q_PROPERTY(bool BaseTimingMode READ baseTimingMode WRITE setBaseTimingMode)
    Q_PROPERTY(QString ClientName READ clientName WRITE setClientName)
    Q_PROPERTY(QString idHardware READ idHardware)
    Q_PROPERTY(QString idSoftware READ idSoftware)
    Q_PROPERTY(QString idCustomer READ idCustomer)
    Q_PROPERTY(int ThreadID READ threadID)
    Q_PROPERTY(short NumActive READ numActive)
    Q_PROPERTY(bool BatchValues READ batchValues WRITE setBatchValues)

public:
    static constexpr const char* kOutOfRangeError = "org.tolvar.EcuLink2000_T.Error.OutOfRange";
    // Texts and byte strings from the bus are names, notes and item values: anything longer
    // is refused rather than kept or sent on to every listener.
    static constexpr qsizetype kMaxTextLength = 4096;
    // The largest block FlashInit hands out.
    static constexpr qsizetype kMaxFlashBlock = 16384;

    explicit EcuDbusObject(QObject* parent = nullptr);
    void bind(clsEcu2000& ecu) { ecu_ = &ecu; }

    short ecuActive() const { return ecu_->ecuActive; }
    void setEcuActive(short value) { ecu_->ecuActive = value; }
    int ecuFlashMode() const { return ecu_->ecuFlashMode; }
    void setEcuFlashMode(int value) { ecu_->ecuFlashMode = static_cast<FlashModes>(value); }
    QString ecuResults() const { return QString::fromStdString(ecu_->ecuResults); }
    void setEcuResults(const QString& value) { ecu_->ecuResults = value.toStdString(); }
    bool ecuGetCalText() const { return ecu_->ecuGetCalText; }
    void setEcuGetCalText(bool value) { ecu_->ecuGetCalText = value; }
    bool ready() const { return ecu_->Ready(); }
    bool busy() const { return ecu_->Busy(); }
    void setBusy(bool value) { ecu_->setBusy(value); }
    int state() const { return ecu_->State(); }
    QDBusVariant results() const;
    bool pullup() const { return ecu_->Pullup(); }
    void setPullup(bool value) { ecu_->setPullup(value); }
    short portNum() const { return ecu_->portNum(); }
    bool debugMode() const { return ecu_->DebugMode(); }
    void setDebugMode(bool value) { ecu_->setDebugMode(value); }
    int device() const { return ecu_->Device(); }
    void setDevice(int value) { ecu_->setDevice(static_cast<ecuDevices>(value)); }
    bool baseTimingMode() const { return ecu_->BaseTimingMode(); }
    void setBaseTimingMode(bool value) { ecu_->setBaseTimingMode(value); }
    QString clientName() const { return QString::fromStdString(ecu_->ClientName()); }
    void setClientName(const QString& value) { ecu_->setClientName(value.toStdString()); }
    QString idHardware() const { return QString::fromLatin1(ecu_->idHardware()); }
    QString idSoftware() const { return QString::fromLatin1(ecu_->idSoftware()); }
    QString idCustomer() const { return QString::fromLatin1(ecu_->idCustomer()); }
    int threadID() const { return static_cast<int>(ecu_->ThreadID()); }
    short numActive() const { return ecu_->NumActive(); }
    // Whether the calling client takes its values in NewValues batches; set by each client
    // for itself.
    bool batchValues() const;
    void setBatchValues(bool on);

    // The engine's events, raised as this object's signals.
    ClientEvents& events() { return events_; }

    static QDBusVariant toDBus(const RawValue& value);
    static RawValue fromDBus(const QDBusVariant& value);
    // Why a value written to a property is refused, or an empty text when it is taken.
    static QString refusal(const QString& property, const QVariant& value);

public slots:
    void TellClient(const QString& note);
    void AddItem(short itemNum, int addr, short size, int kind);
    void Watch(short itemNum, short Priority);
    void ClearItems() { ecu_->ClearItems(); }
    void ClearFaults() { ecu_->ClearFaults(); }
    QList<bool> PortsFree(const QList<bool>& freePorts);
    void MellowOut() { ecu_->MellowOut(); }
    void InitComm(short portNum);
    void command(short cmdOp) { ecu_->command(cmdOp); }
    QString GetInfo(short index) { return QString::fromStdString(ecu_->GetInfo(index)); }
    QDBusVariant FlashIdent();
    short FlashInit() { return ecu_->FlashInit(); }
    void FlashReadCalText() { ecu_->FlashReadCalText(); }
    int FlashStatus() { return ecu_->FlashStatus(); }
    void FlashWrite(const QByteArray& dataBlock);
    void FlashVerify(int targetValue) { ecu_->FlashVerify(targetValue); }
    void FlashAbort() { ecu_->FlashAbort(); }
    void PacketNotify(const QDBusVariant& rawInfo);
    void RunTask(bool asynch);

signals:
    void CommStatus(int signal);
    void NewData(short itemNum, int timeStamp, const QDBusVariant& rawData);
    void NewFaults(short itemNum, int timeStamp, const QString& faultCodes);
    void NewFlags(short itemNum, int timeStamp, int rawFlags);
    void FaultsCleared(bool success);
    void CommandComplete(bool success);
    void DamnIt(const QString& note);

private:
    // NewData and NewFlags go out per value to every client; the clients that asked for
    // batches also get them in NewValues. Every other event first sends the batch, so the
    // order of events is kept for those clients too.
    class Events final : public ClientEvents {
    public:
        explicit Events(EcuDbusObject& object);
        void CommStatus(ecuStatus signal) override;
        void NewData(int16_t itemNum, uint32_t timeStamp, const RawValue& rawData) override;
        void NewFaults(int16_t itemNum, uint32_t timeStamp, const std::string& faultCodes) override;
        void NewFlags(int16_t itemNum, uint32_t timeStamp, int32_t rawFlags) override;
        void FaultsCleared(bool success) override;
        void CommandComplete(bool success) override;
        void DamnIt(const std::string& note) override;

    private:
        void queue(LiveValue value);
        void sendBatch();

        EcuDbusObject& object_;
        LiveValueList batch_;
        QTimer batchTimer_;
    };

    // Refuses a call whose argument is too long; answers whether it did.
    bool refuseLong(const QString& argument, qsizetype length, qsizetype limit);
    // Sends a batch to each client that asked for batches.
    void sendNewValues(const LiveValueList& values);

    clsEcu2000* ecu_ = nullptr;
    // The unique bus names of the clients that take batches; a name leaves with its client.
    QSet<QString> batchClients_;
    QDBusConnection batchBus_{QString()};
    QDBusServiceWatcher batchClientWatch_;
    Events events_{*this};
};

} // namespace eculink
