// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "binding/comm_server.h"
#include "live_values.h"

#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class OrgTolvarEcuLink2000_TClsEcu2000Interface;

namespace tolvar {

// A comm server process of its own on the session bus: started with its own bus name and
// the tool's port table, reached through the proxy generated from the server's interface
// description. Every call has a time limit and its failure is ignored.
class DbusCommServer final : public QObject, public CommServer {
    Q_OBJECT
public:
    // program: the server's executable; busName: the name it is to take.
    DbusCommServer(const QString& program, const QString& busName, const QStringList& ports,
                   int kind, ServerEventSink& sink);
    ~DbusCommServer() override;

    // Starts the process and waits (processing UI events) until it owns its name; false
    // when it did not appear within the time limit.
    bool Start();

    void ClearItems() override;
    void AddItem(int16_t itemNum, int32_t addr, int16_t size, int32_t kind) override;
    void SetClientName(const std::string& name) override;
    std::string ClientName() override;
    void SetDebugMode(bool on) override;
    void SetDevice(int32_t device) override;
    int32_t Device() override;
    bool Ready() override;
    std::string IdSoftware() override;
    std::string IdHardware() override;
    std::string IdCustomer() override;
    void RunTask(bool run) override;
    void InitComm(int16_t port) override;
    void Watch(int16_t itemNum, int16_t priority) override;
    void SetPullup(bool on) override;
    void ClearFaults() override;
    std::string GetInfo(int16_t index) override;
    void Command(int16_t command) override;
    void SetBaseTimingMode(bool on) override;
    RawData FlashIdent() override;
    int16_t FlashInit() override;
    void FlashReadCalText() override;
    void FlashWrite(const std::vector<uint8_t>& block) override;
    void FlashVerify(int32_t targetValue) override;
    void FlashAbort() override;

private slots:
    void onNewData(const QDBusMessage& message);

private:
    void onNewValues(const LiveValueList& values);
    QVariant serverProperty(const char* name);
    void setServerProperty(const char* name, const QVariant& value);
    void connectEvents();

    QString program_;
    QString busName_;
    QStringList ports_;
    int kind_;
    ServerEventSink& sink_;
    std::unique_ptr<OrgTolvarEcuLink2000_TClsEcu2000Interface> proxy_;
};

// The raw value of an event: numbers stay numbers, byte strings become hexadecimal pairs
// (the form "String" items decode).
RawData RawFromVariant(const QVariant& value);

} // namespace tolvar
