// SPDX-License-Identifier: GPL-3.0-or-later
#include "demo_simulator.h"

#include "demo_folders.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <csignal>
#include <sys/prctl.h>

namespace tolvar {

DemoSimulator::DemoSimulator(QString program)
    : program_(std::move(program)), folder_(DemoFolderTemplate(QDir::tempPath())) {
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The simulated ECU never outlives the tool, however the tool ends.
    process_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

DemoSimulator::~DemoSimulator() {
    stop();
}

QString DemoSimulator::PortPath() const {
    return folder_.filePath("kline");
}

QString DemoSimulator::ControlPath() {
    // The user's private runtime folder: a path a technician can type, that no one else can
    // place a file at.
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + "/tolvar-demo-ecu";
}

void DemoSimulator::stop() {
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.terminate();
    if (!process_.waitForFinished(2000))
        process_.kill();
    process_.waitForFinished(1000);
}

bool DemoSimulator::Run(int32_t device) {
    if (device == device_ && process_.state() == QProcess::Running)
        return true;
    stop();
    device_ = device;
    // Strict: the simulated controller ignores, and reports, any request off the K-line's
    // timing, as a real one would.
    process_.start(program_, {"--device", QString::number(device), "--pty", PortPath(), "--strict",
                              "--control", ControlPath()});
    if (!process_.waitForStarted(3000))
        return false;
    // The link to the new pseudo-terminal appears once ecusim serves it.
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 3000) {
        if (process_.canReadLine() || process_.waitForReadyRead(50))
            if (process_.readLine().startsWith("ecusim:") && QFileInfo::exists(PortPath())) {
                qInfo().noquote() << "The demo ECU takes commands at" << ControlPath()
                                  << "(see ecusim(1)), for example: echo 'fault 01 01 37' >"
                                  << ControlPath();
                return true;
            }
        QCoreApplication::processEvents();
    }
    return QFileInfo::exists(PortPath());
}

} // namespace tolvar
