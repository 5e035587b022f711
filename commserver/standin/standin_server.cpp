// SPDX-License-Identifier: GPL-3.0-or-later
#include "standin_server.h"

#include <QCoreApplication>

namespace eculink {

namespace {
constexpr int kReady = 0;
constexpr int kNoComm = 4;
constexpr int kClientCheckMs = 2000;
} // namespace

StandInServer::StandInServer(DbusServerHost& host) : host_(host) {
    clientCheck_.setInterval(kClientCheckMs);
    connect(&clientCheck_, &QTimer::timeout, this, [this] { checkClient(); });
}

void StandInServer::RunTask(bool) {
    ready_ = true;
    clientCheck_.start();
    emit CommStatus(kReady);
}

void StandInServer::InitComm(short portNum) {
    port_ = portNum;
    // No protocol behind this server: a started link never finds an ECU.
    if (portNum > 0)
        QTimer::singleShot(0, this, [this] { emit CommStatus(kNoComm); });
}

QString StandInServer::GetInfo(short index) {
    return QString("EcuLinkServer_T stand-in: no protocol engine (page %1)").arg(index);
}

void StandInServer::checkClient() {
    if (!clientName_.isEmpty() && !host_.clientWindowExists(clientName_.toStdString()))
        QCoreApplication::quit();
}

} // namespace eculink
