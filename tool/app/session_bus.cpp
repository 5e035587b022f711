// SPDX-License-Identifier: GPL-3.0-or-later
#include "session_bus.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QThread>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace tolvar {

namespace {

constexpr const char* kAddressVariable = "DBUS_SESSION_BUS_ADDRESS";
// How long a second start waits for a starting tool to publish its bus.
constexpr qint64 kJoinWaitMs = 5000;
constexpr unsigned long kJoinPollMs = 50;
constexpr int kDaemonWaitMs = 3000;

QByteArray readAddress(const QString& file) {
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll().trimmed() : QByteArray();
}

} // namespace

QString PrivateSessionBus::AddressFile(const QString& folder) {
    return QDir(folder).filePath("tolvar-session-bus");
}

std::unique_ptr<PrivateSessionBus> PrivateSessionBus::Ensure(const QString& folder) {
    if (!qEnvironmentVariableIsEmpty(kAddressVariable))
        return nullptr;
    QDir().mkpath(folder);
    const QString addressFile = AddressFile(folder);
    // Close-on-exec: the daemon and the comm servers must not hold the lock past the tool.
    const int lock = ::open(QFile::encodeName(addressFile + ".lock").constData(),
                            O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0)
        return nullptr;
    if (::flock(lock, LOCK_EX | LOCK_NB) != 0) {
        ::close(lock);
        // Another tool owns the private bus: join it once its address is there.
        QElapsedTimer waited;
        waited.start();
        do {
            const QByteArray address = readAddress(addressFile);
            if (!address.isEmpty()) {
                qputenv(kAddressVariable, address);
                break;
            }
            QThread::msleep(kJoinPollMs);
        } while (waited.elapsed() < kJoinWaitMs);
        return nullptr;
    }
    // An address left by a tool that did not end cleanly names a bus that is gone.
    QFile::remove(addressFile);
    std::unique_ptr<PrivateSessionBus> bus(new PrivateSessionBus(lock));
    // The daemon ends with the tool even where no destructor runs (a crash, a fatal error).
    bus->daemon_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    bus->daemon_.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
    if (!bus->daemon_.waitForStarted(kDaemonWaitMs) ||
        !bus->daemon_.waitForReadyRead(kDaemonWaitMs))
        return nullptr;
    const QByteArray address = bus->daemon_.readLine().trimmed();
    QSaveFile out(addressFile);
    if (out.open(QIODevice::WriteOnly)) {
        out.write(address + '\n');
        if (out.commit())
            bus->addressFile_ = addressFile;
    }
    qputenv(kAddressVariable, address);
    return bus;
}

PrivateSessionBus::~PrivateSessionBus() {
    if (!addressFile_.isEmpty())
        QFile::remove(addressFile_);
    if (daemon_.state() != QProcess::NotRunning) {
        daemon_.terminate();
        daemon_.waitForFinished(kDaemonWaitMs);
    }
    ::close(lock_);
}

} // namespace tolvar
