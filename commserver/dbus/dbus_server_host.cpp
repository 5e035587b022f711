// SPDX-License-Identifier: GPL-3.0-or-later
#include "dbus_server_host.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QVariantMap>

#include <cstdio>
#include <cstdlib>
#include <sched.h>
#include <unistd.h>

namespace eculink {

namespace {
// A presence answer that takes longer than this counts as "still there".
constexpr int kPresenceTimeoutMs = 500;
// How long a window seen stays seen while its client keeps its name: a window closed by a
// client that stays on the bus is noticed within this time.
constexpr qint64 kPresenceCacheMs = 1000;
// The bus's answer to a call for a name without owner when it is not to start one.
constexpr const char* kNameHasNoOwner = "org.freedesktop.DBus.Error.NameHasNoOwner";
} // namespace

DbusServerHost::DbusServerHost(QDBusConnection bus, QString clientService)
    : bus_(std::move(bus)), clientService_(std::move(clientService)),
      clientWatch_(clientService_, bus_, QDBusServiceWatcher::WatchForOwnerChange) {
    QObject::connect(&clientWatch_, &QDBusServiceWatcher::serviceOwnerChanged, &clientWatch_,
                     [this](const QString&, const QString&, const QString& newOwner) {
                         clientNameLost_ = newOwner.isEmpty();
                         lastSeen_.invalidate();
                     });
}

bool DbusServerHost::clientWindowExists(const std::string& caption) {
    if (clientNameLost_)
        return false;
    if (caption == lastSeenCaption_ && lastSeen_.isValid() &&
        lastSeen_.elapsed() < kPresenceCacheMs)
        return true;
    const bool there = askClient(caption);
    lastSeenCaption_ = there ? caption : std::string();
    lastSeen_.start();
    return there;
}

bool DbusServerHost::askClient(const std::string& caption) {
    // Without its bus no client can reach the server again: it is gone.
    if (!bus_.isConnected())
        return false;
    auto call = QDBusMessage::createMethodCall(clientService_, "/", "org.tolvar.DiagnosticSystem",
                                               "HasWindow");
    call << QString::fromStdString(caption);
    // Asking never starts a client.
    call.setAutoStartService(false);
    const QDBusMessage reply = bus_.call(call, QDBus::Block, kPresenceTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
        return reply.arguments().constFirst().toBool();
    // The bus answers for a name that has no owner: that client is gone. Any other failure,
    // a time-out among them, leaves it there.
    const QString error = reply.errorName();
    return error != QDBusError::errorString(QDBusError::ServiceUnknown) &&
           error != QLatin1String(kNameHasNoOwner);
}

void DbusServerHost::showDiagnostic(const std::string& title, const std::string& text) {
    std::fprintf(stderr, "eculink2000: %s: %s\n", title.c_str(), text.c_str());
    auto notify = QDBusMessage::createMethodCall("org.freedesktop.Notifications",
                                                 "/org/freedesktop/Notifications",
                                                 "org.freedesktop.Notifications", "Notify");
    notify << QString("EcuLink2000_T") << 0u << QString() << QString::fromStdString(title).trimmed()
           << QString::fromStdString(text) << QStringList() << QVariantMap() << -1;
    bus_.call(notify, QDBus::NoBlock);
}

void DbusServerHost::setRealtimePriority(bool realtime) {
    sched_param param{};
    param.sched_priority = realtime ? 20 : 0;
    // Refused without the right to it; the line then runs at normal priority.
    sched_setscheduler(0, realtime ? SCHED_FIFO : SCHED_OTHER, &param);
}

uint32_t DbusServerHost::threadId() const {
    return static_cast<uint32_t>(gettid());
}

void DbusServerHost::endProcess() {
    bus_.unregisterObject("/clsEcu2000");
    std::fflush(nullptr);
    std::exit(0);
}

} // namespace eculink
