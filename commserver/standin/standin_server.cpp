// SPDX-License-Identifier: GPL-3.0-or-later
#include "standin_server.h"

#include "ecu_enums.h"

#include <QCoreApplication>

namespace eculink {

namespace {
// Interval of clientCheck_; it runs only after RunTask has started it.
constexpr int kClientCheckMs = 2000;
// The controller answers after its start-up and identification.
constexpr int kConnectMs = 1500;
// One item read every 100 ms, in turn, as the older server's slow link does.
constexpr int kPollMs = 100;
// A pulled cable is found silent first; the link start that follows finds no cable.
constexpr int kCableCheckMs = 2000;
} // namespace

// The clock starts here, so every time stamp and every controller time is in milliseconds since
// construction. Neither timer runs yet: RunTask starts clientCheck_, and connectController starts
// poll_.
StandInServer::StandInServer(DbusServerHost& host) : host_(host) {
    clock_.start();
    clientCheck_.setInterval(kClientCheckMs);
    connect(&clientCheck_, &QTimer::timeout, this, [this] { checkClient(); });
    poll_.setInterval(kPollMs);
    connect(&poll_, &QTimer::timeout, this, [this] { pollNext(); });
}

// The asynch flag is ignored; after this call the client check can end the server.
void StandInServer::RunTask(bool) {
    ready_ = true;
    clientCheck_.start();
    emit CommStatus(ecuReady);
}

// Only ecuVisteon selects the generator controller; every other Device value gets the MSE 1.1.
SimulatedController& StandInServer::controller() {
    if (device_ == ecuVisteon)
        return visteon_;
    return mse11_;
}

const SimulatedController& StandInServer::controller() const {
    if (device_ == ecuVisteon)
        return visteon_;
    return mse11_;
}

// Each id property passes its getter as a member pointer; all three read empty until the link is
// connected.
QString StandInServer::identification(std::string (SimulatedController::*part)() const) const {
    return connected_ ? QString::fromStdString((controller().*part)()) : QString();
}

void StandInServer::InitComm(short portNum) {
    port_ = portNum;
    // A new InitComm always drops the current link and stops polling first; a port of 0 or less
    // then leaves it closed.
    poll_.stop();
    connected_ = false;
    if (portNum <= 0)
        return;
    if (cablePulled_) {
        emit CommStatus(ecuNoCableOrPower);
        return;
    }
    emit CommStatus(ecuInitializing);
    QTimer::singleShot(kConnectMs, this, [this] { connectController(); });
}

void StandInServer::connectController() {
    // Stale single-shots end here. For example, two InitComm calls within 1.5 s queue two
    // connects; the first connects and the second finds connected_ set.
    if (port_ <= 0 || cablePulled_ || connected_)
        return;
    // Connect is given the current time, so a reconnect restarts the controller's own time.
    controller().Connect(nowMs());
    connected_ = true;
    emit CommStatus(ecuCommOK);
    poll_.start();
}

void StandInServer::ToggleCable() {
    cablePulled_ = !cablePulled_;
    if (!cablePulled_) {
        // Plugging in replays InitComm with the stored port, so the status runs Initializing, then
        // CommOK 1.5 s later.
        InitComm(port_);
        return;
    }
    if (port_ <= 0)
        return;
    poll_.stop();
    // A link still initializing has nothing to lose, so no cable is reported at once.
    if (!connected_) {
        emit CommStatus(ecuNoCableOrPower);
        return;
    }
    connected_ = false;
    emit CommStatus(ecuCommLost);
    QTimer::singleShot(kCableCheckMs, this, [this] {
        // Checked again when the timer fires: a cable plugged back, or a port closed, within the 2
        // s cancels the report.
        if (cablePulled_ && port_ > 0)
            emit CommStatus(ecuNoCableOrPower);
    });
}

void StandInServer::AddItem(short itemNum, int addr, short, int kind) {
    // The size is ignored; adding an item number again replaces its address and kind.
    items_[itemNum] = {addr, kind};
}

void StandInServer::Watch(short itemNum, short priority) {
    // Removing first keeps each item in the list at most once. A priority of 0 or less, or an item
    // never added, only unwatches.
    watched_.removeAll(itemNum);
    if (priority > 0 && items_.contains(itemNum))
        watched_.append(itemNum);
}

void StandInServer::ClearItems() {
    items_.clear();
    watched_.clear();
}

// Without a link the controller never hears the request: its codes stay.
void StandInServer::ClearFaults() {
    if (connected_)
        controller().ClearCodes();
    // The signal's success value is whether a link was up.
    emit FaultsCleared(connected_);
}

void StandInServer::command(short cmdOp) {
    // Without a link the && short-circuits: the controller is never asked and the answer is false.
    emit CommandComplete(connected_ && controller().Command(cmdOp, nowMs()));
}

void StandInServer::ToggleThrottle() {
    // Only the MSE 1.1 is changed, whichever Device is selected.
    mse11_.SetThrottleOpen(!mse11_.ThrottleOpen(), nowMs());
}

void StandInServer::pollNext() {
    if (watched_.isEmpty())
        return;
    // Wraps the index even after the list has shrunk; for example, with 3 items and next_ 2 the
    // next read is item 0.
    next_ = (next_ + 1) % watched_.size();
    const short itemNum = watched_[next_];
    const Item item = items_.value(itemNum);
    const int32_t now = nowMs();
    // A fault item sends the list; any other item sends text if the controller keeps some there,
    // else a number, else nothing.
    if (item.kind == ecuFaults) {
        emit NewFaults(itemNum, now, QString::fromStdString(controller().FaultList(now)));
    } else if (const auto text = controller().TextAt(item.addr)) {
        emit NewData(itemNum, now,
                     QDBusVariant(QByteArray(text->data(), static_cast<qsizetype>(text->size()))));
    } else if (const auto value = controller().ValueAt(item.addr, now)) {
        // The cast drops any fraction toward zero.
        emit NewData(itemNum, now, QDBusVariant(static_cast<int>(*value)));
    }
}

QString StandInServer::GetInfo(short index) {
    return QString("EcuLinkServer_T stand-in: simulated %1 controller (page %2)")
        .arg(device_ == ecuVisteon ? "Visteon" : "MSE 1.1")
        .arg(index);
}

void StandInServer::checkClient() {
    // An empty client name never ends the server.
    if (!clientName_.isEmpty() && !host_.clientWindowExists(clientName_.toStdString()))
        QCoreApplication::quit();
}

} // namespace eculink
