// SPDX-License-Identifier: GPL-3.0-or-later
#include "standin_server.h"

#include "ecu_enums.h"

#include <QCoreApplication>

namespace eculink {

namespace {
constexpr int kClientCheckMs = 2000;
// The controller answers after its start-up and identification.
constexpr int kConnectMs = 1500;
// One item read every 100 ms, in turn, as the older server's slow link does.
constexpr int kPollMs = 100;
} // namespace

StandInServer::StandInServer(DbusServerHost& host) : host_(host) {
    clock_.start();
    clientCheck_.setInterval(kClientCheckMs);
    connect(&clientCheck_, &QTimer::timeout, this, [this] { checkClient(); });
    poll_.setInterval(kPollMs);
    connect(&poll_, &QTimer::timeout, this, [this] { pollNext(); });
}

void StandInServer::RunTask(bool) {
    ready_ = true;
    clientCheck_.start();
    emit CommStatus(ecuReady);
}

void StandInServer::InitComm(short portNum) {
    port_ = portNum;
    poll_.stop();
    connected_ = false;
    if (portNum <= 0)
        return;
    emit CommStatus(ecuInitializing);
    QTimer::singleShot(kConnectMs, this, [this] { connectController(); });
}

void StandInServer::connectController() {
    if (port_ <= 0)
        return;
    controller_.Connect(nowMs());
    connected_ = true;
    emit CommStatus(ecuCommOK);
    poll_.start();
}

void StandInServer::AddItem(short itemNum, int addr, short, int kind) {
    items_[itemNum] = {addr, kind};
}

void StandInServer::Watch(short itemNum, short priority) {
    watched_.removeAll(itemNum);
    if (priority > 0 && items_.contains(itemNum))
        watched_.append(itemNum);
}

void StandInServer::ClearItems() {
    items_.clear();
    watched_.clear();
}

void StandInServer::ClearFaults() {
    controller_.ClearCodes();
    emit FaultsCleared(connected_);
}

void StandInServer::command(short cmdOp) {
    if (!connected_) {
        emit CommandComplete(false);
        return;
    }
    controller_.Command(cmdOp, nowMs());
    emit CommandComplete(cmdOp == Mse11Controller::kLearnCommand);
}

void StandInServer::ToggleThrottle() {
    controller_.SetThrottleOpen(!controller_.ThrottleOpen(), nowMs());
}

void StandInServer::pollNext() {
    if (watched_.isEmpty())
        return;
    next_ = (next_ + 1) % watched_.size();
    const short itemNum = watched_[next_];
    const Item item = items_.value(itemNum);
    const int32_t now = nowMs();
    if (item.kind == ecuFaults) {
        // Current codes, each with the time stamp and count this server adds.
        QString list;
        const QString stamp = QString(" @%1#1/").arg(now / 1000);
        for (const QString& code :
             QString::fromStdString(controller_.StoredCodes()).split('/', Qt::SkipEmptyParts))
            list += "C" + code + stamp;
        emit NewFaults(itemNum, now, list);
    } else if (const auto text = controller_.TextAt(item.addr)) {
        emit NewData(itemNum, now,
                     QDBusVariant(QByteArray(text->data(), static_cast<qsizetype>(text->size()))));
    } else if (const auto value = controller_.ValueAt(item.addr, now)) {
        emit NewData(itemNum, now, QDBusVariant(static_cast<int>(*value)));
    }
}

QString StandInServer::GetInfo(short index) {
    return QString("EcuLinkServer_T stand-in: simulated MSE 1.1 controller (page %1)").arg(index);
}

void StandInServer::checkClient() {
    if (!clientName_.isEmpty() && !host_.clientWindowExists(clientName_.toStdString()))
        QCoreApplication::quit();
}

} // namespace eculink
