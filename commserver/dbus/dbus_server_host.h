// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "server_host.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QElapsedTimer>
#include <QString>

namespace eculink {

// The server's surroundings on Linux: the client's presence object on the session bus,
// desktop notifications for diagnostics, real-time scheduling where permitted.
class DbusServerHost final : public ServerHost {
public:
    static constexpr const char* kClientService = "org.tolvar.DiagnosticSystem";

    explicit DbusServerHost(QDBusConnection bus, QString clientService = kClientService);

    bool clientWindowExists(const std::string& caption) override;
    void showDiagnostic(const std::string& title, const std::string& text) override;
    void setRealtimePriority(bool realtime) override;
    uint32_t threadId() const override;
    void endProcess() override;

private:
    bool askClient(const std::string& caption);

    QDBusConnection bus_;
    QString clientService_;
    // The bus tells when the client's name changes hands: a name without owner is a client
    // gone, and a new owner is asked afresh.
    QDBusServiceWatcher clientWatch_;
    bool clientNameLost_ = false;
    // A window seen a while ago is still there: the request loop asks at every step, and
    // the client's name leaving is heard from the bus at once.
    std::string lastSeenCaption_;
    QElapsedTimer lastSeen_;
};

} // namespace eculink
