// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "server_host.h"

#include <QDBusConnection>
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
    // A window seen a moment ago is still there: the request loop asks at every step.
    std::string lastSeenCaption_;
    QElapsedTimer lastSeen_;
};

} // namespace eculink
