// SPDX-License-Identifier: GPL-3.0-or-later
#include "bus_loss_watch.h"

#include <utility>

namespace eculink {

namespace {

// libdbus reports the loss of its connection as this local signal; it never crosses the bus.
constexpr const char* kLocalPath = "/org/freedesktop/DBus/Local";
constexpr const char* kLocalInterface = "org.freedesktop.DBus.Local";
constexpr const char* kDisconnected = "Disconnected";

} // namespace

BusLossWatch::BusLossWatch(QDBusConnection bus, std::function<void()> onLost)
    : onLost_(std::move(onLost)) {
    bus.connect(QString(), kLocalPath, kLocalInterface, kDisconnected, this, SLOT(disconnected()));
}

void BusLossWatch::disconnected() {
    onLost_();
}

} // namespace eculink
