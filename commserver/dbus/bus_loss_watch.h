// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QObject>

#include <functional>

namespace eculink {

// Calls back once the session bus connection is lost (the bus daemon ended). A server the
// bus started by activation has no client window to outlive, so nothing else would end it.
class BusLossWatch final : public QObject {
    Q_OBJECT

public:
    BusLossWatch(QDBusConnection bus, std::function<void()> onLost);

private slots:
    void disconnected();

private:
    std::function<void()> onLost_;
};

} // namespace eculink
