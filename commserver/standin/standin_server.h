// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dbus_server_host.h"
#include "live_values.h"
#include "mse11_controller.h"
#include "visteon_controller.h"

#include <QDBusVariant>
#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QObject>
#include <QTimer>

namespace eculink {

// The older comm server's stand-in: the same interface as clsEcu2000, with no port behind
// it. A started link reaches a simulated controller of the client's Device: the Visteon
// generator controller, or else an MSE 1.1 whose throttle-sensor learn command 201 starts.
// The items the client watches are read from it in turn. Like the real server it ends
// itself once its client is gone.
class StandInServer final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool Ready READ ready)
    Q_PROPERTY(bool Pullup READ pullup WRITE setPullup)
    Q_PROPERTY(bool DebugMode READ debugMode WRITE setDebugMode)
    Q_PROPERTY(int Device READ device WRITE setDevice)
    Q_PROPERTY(QString ClientName READ clientName WRITE setClientName)
    Q_PROPERTY(QString idHardware READ idHardware)
    Q_PROPERTY(QString idSoftware READ idSoftware)
    Q_PROPERTY(QString idCustomer READ idCustomer)
    Q_PROPERTY(short portNum READ portNum)
    Q_PROPERTY(bool BatchValues READ batchValues WRITE setBatchValues)
public:
    explicit StandInServer(DbusServerHost& host);

    bool ready() const { return ready_; }
    bool pullup() const { return pullup_; }
    void setPullup(bool on) { pullup_ = on; }
    bool debugMode() const { return debug_; }
    void setDebugMode(bool on) { debug_ = on; }
    int device() const { return device_; }
    void setDevice(int device) { device_ = device; }
    QString clientName() const { return clientName_; }
    void setClientName(const QString& name) { clientName_ = name; }
    QString idHardware() const { return identification(&SimulatedController::IdHardware); }
    QString idSoftware() const { return identification(&SimulatedController::IdSoftware); }
    QString idCustomer() const { return identification(&SimulatedController::IdCustomer); }
    short portNum() const { return port_; }
    // It sends each value on its own, as NewData, to every client: a client asking for
    // batches reads back that it gets none.
    bool batchValues() const { return false; }
    void setBatchValues(bool) {}
    // Opens or closes the MSE 1.1's throttle (a condition of the learn fails while open).
    void ToggleThrottle();
    // Pulls the cable, or plugs it in again: the link is lost, and comes back once plugged.
    void ToggleCable();

public slots:
    void RunTask(bool asynch);
    void InitComm(short portNum);
    void AddItem(short itemNum, int addr, short size, int kind);
    void Watch(short itemNum, short priority);
    void ClearItems();
    void ClearFaults();
    void command(short cmdOp);
    void TellClient(const QString&) {}
    void MellowOut() {}
    QList<bool> PortsFree(const QList<bool>& freePorts) { return freePorts; }
    QString GetInfo(short index);
    // No controller is ever reached, so there is nothing to program.
    QDBusVariant FlashIdent() { return QDBusVariant(QString()); }
    short FlashInit() { return 0; }
    void FlashReadCalText() {}
    int FlashStatus() { return 0; }
    void FlashWrite(const QByteArray&) {}
    void FlashVerify(int) {}
    void FlashAbort() {}
    void PacketNotify(const QDBusVariant&) {}

signals:
    void CommStatus(int signal);
    void NewData(short itemNum, int timeStamp, const QDBusVariant& rawData);
    void NewFaults(short itemNum, int timeStamp, const QString& faultCodes);
    void NewFlags(short itemNum, int timeStamp, int rawFlags);
    void FaultsCleared(bool success);
    void CommandComplete(bool success);
    void DamnIt(const QString& note);

private:
    struct Item {
        int addr = 0;
        int kind = 0;
    };
    void checkClient();
    void connectController();
    SimulatedController& controller();
    const SimulatedController& controller() const;
    QString identification(std::string (SimulatedController::*part)() const) const;
    // Reads the next watched item from the controller and sends its value or fault list.
    void pollNext();
    int32_t nowMs() const { return static_cast<int32_t>(clock_.elapsed()); }

    DbusServerHost& host_;
    QTimer clientCheck_;
    QTimer poll_;
    QElapsedTimer clock_;
    Mse11Controller mse11_;
    VisteonController visteon_;
    QMap<short, Item> items_;
    QList<short> watched_;
    qsizetype next_ = 0;
    bool connected_ = false;
    bool cablePulled_ = false;
    bool ready_ = false;
    bool pullup_ = true;
    bool debug_ = false;
    int device_ = 0;
    short port_ = 0;
    QString clientName_;
};

} // namespace eculink
