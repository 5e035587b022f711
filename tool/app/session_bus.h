// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QString>

#include <memory>

namespace tolvar {

// Without a session bus the tool starts a private one for itself and its servers. While
// that tool runs, the bus address waits in the user's runtime folder under a lock, so a
// second start joins that bus, finds the running tool there and raises it, instead of
// starting a second bus and a whole second tool.
class PrivateSessionBus {
public:
    // Leaves DBUS_SESSION_BUS_ADDRESS naming the session's bus, a running tool's private bus
    // or a new private bus; only the last is returned (it ends with the object). Where none
    // can be had the variable stays empty, and the tool ends as it finds no bus.
    static std::unique_ptr<PrivateSessionBus> Ensure(const QString& folder);
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    // The file a second start reads the address from.
    static QString AddressFile(const QString& folder);

private:
    explicit PrivateSessionBus(int lock) : lock_(lock) {}

    int lock_; // flock-ed descriptor: released by the kernel however the tool ends
    QProcess daemon_;
    QString addressFile_;
};

} // namespace tolvar
