// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace tolvar {

// The demo's ECU: ecusim serving a pseudo-terminal that the tool uses as port 1. Choosing
// a vehicle of another device switches the simulated controller.
class DemoSimulator {
public:
    explicit DemoSimulator(QString program);
    ~DemoSimulator();

    // The pseudo-terminal's path (stable while the demo runs).
    QString PortPath() const;
    // The named pipe that takes commands for the simulated controller (stored codes).
    static QString ControlPath();
    // Runs a controller of the device; false when ecusim did not come up.
    bool Run(int32_t device);

private:
    void stop();
    QString program_;
    QTemporaryDir folder_;
    QProcess process_;
    int32_t device_ = 0;
};

} // namespace tolvar
