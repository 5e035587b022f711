// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt_serial_line.h"

#include "termios2_rate.h"

#include <QDir>
#include <QFileInfo>

#include <linux/serial.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace eculink {

// The handlers capture this; port_ and nodeWatch_ are members, so their connections end with the
// object.
QtSerialLine::QtSerialLine(PortTable ports) : ports_(std::move(ports)) {
    QObject::connect(&port_, &QSerialPort::readyRead, [this] { onReadyRead(); });
    QObject::connect(&port_, &QSerialPort::errorOccurred,
                     [this](QSerialPort::SerialPortError error) { onError(error); });
    // A change in the watched folder only wakes the event loop; the wait asks again.
    QObject::connect(&nodeWatch_, &QFileSystemWatcher::directoryChanged, [] {});
}

QtSerialLine::~QtSerialLine() {
    // The handler is cleared first, so any signal raised while the port closes reaches no engine
    // code during destruction.
    handler_ = nullptr;
    port_.close();
}

void QtSerialLine::emitEvent(SerialEvent event, int code) {
    if (handler_)
        handler_(event, code);
}

bool QtSerialLine::open(int portNumber) {
    // Any open port is closed first, so a failed open or an out-of-range number leaves the line
    // closed. Valid numbers run from 1 to the table size.
    if (port_.isOpen())
        port_.close();
    if (portNumber < 1 || portNumber > static_cast<int>(ports_.size()))
        return false;
    port_.setPortName(QString::fromStdString(ports_[static_cast<std::size_t>(portNumber - 1)]));
    // The port opens at 9600 baud, 8N1, with no flow control. Other rates are set later through
    // setBaudRate().
    port_.setBaudRate(9600);
    port_.setDataBits(QSerialPort::Data8);
    port_.setParity(QSerialPort::NoParity);
    port_.setStopBits(QSerialPort::OneStop);
    port_.setFlowControl(QSerialPort::NoFlowControl);
    port_.setReadBufferSize(4096);
    // The error is cleared so a failed attempt does not leave an error state behind for the next
    // open.
    if (!port_.open(QIODevice::ReadWrite)) {
        port_.clearError();
        return false;
    }
    // DTR is raised on every open. RTS is only recorded as off, not driven.
    setDtr(true);
    rts_ = false;
    // This is the baseline for onReadyRead(), so only changes since the open are reported. It is
    // nullopt when the driver keeps no counters.
    counters_ = readCounters();
    return true;
}

void QtSerialLine::close() {
    if (port_.isOpen())
        port_.close();
    port_.clearError();
}

bool QtSerialLine::portReady(int portNumber) {
    if (portNumber < 1 || portNumber > static_cast<int>(ports_.size()))
        return false;
    const std::string& path = ports_[static_cast<std::size_t>(portNumber - 1)];
    // The node comes first, its owner and mode a moment later (udev): ready once we may use it.
    if (::access(path.c_str(), R_OK | W_OK) == 0) {
        if (!nodeWatch_.directories().isEmpty())
            nodeWatch_.removePaths(nodeWatch_.directories());
        return true;
    }
    // Not ready yet: the watch wakes the event loop when the folder changes, and the caller asks
    // again.
    watchForNode(QString::fromStdString(path));
    return false;
}

void QtSerialLine::watchForNode(const QString& path) {
    // Walks up to the nearest existing folder, stopping at the root. For example, a missing
    // /dev/serial/by-id leads to watching /dev/serial, or /dev if that is missing too.
    QString watched = QFileInfo(path).absolutePath();
    while (!QFileInfo(watched).isDir() && watched != QDir::rootPath())
        watched = QFileInfo(watched).absolutePath();
    // If the same single folder is already watched, nothing is changed.
    if (nodeWatch_.directories() == QStringList{watched})
        return;
    if (!nodeWatch_.directories().isEmpty())
        nodeWatch_.removePaths(nodeWatch_.directories());
    nodeWatch_.addPath(watched);
}

bool QtSerialLine::isModemPort(int) {
    // Modems do not enumerate as serial ports here; the "AT" probe of the scan finds them.
    return false;
}

bool QtSerialLine::setBaudRate(int baud) {
    // The rate is set on the raw descriptor through the driver helper, not through QSerialPort's
    // own setting. It returns false while closed.
    return port_.isOpen() && SetDriverBaudRate(static_cast<int>(port_.handle()), baud);
}

int QtSerialLine::baudRate() const {
    // Reads the rate back from the driver; 0 while closed.
    return port_.isOpen() ? ReadDriverBaudRate(static_cast<int>(port_.handle())) : 0;
}

std::size_t QtSerialLine::bytesWaiting() {
    return port_.isOpen() ? static_cast<std::size_t>(port_.bytesAvailable()) : 0;
}

Bytes QtSerialLine::readAll() {
    if (!port_.isOpen())
        return {};
    return port_.readAll().toStdString();
}

bool QtSerialLine::write(const Bytes& bytes) {
    if (!port_.isOpen())
        return false;
    const qint64 written = port_.write(bytes.data(), static_cast<qint64>(bytes.size()));
    // Hand the bytes to the driver now: the line timing must not wait for the event loop.
    port_.flush();
    // A partial write counts as failure, even though the written part has already gone to the
    // driver.
    return written == static_cast<qint64>(bytes.size());
}

void QtSerialLine::flushInput() {
    // Only received data is discarded; pending output is kept.
    if (port_.isOpen())
        port_.clear(QSerialPort::Input);
}

bool QtSerialLine::setBreak(bool on) {
    if (!port_.isOpen())
        return false;
    const int fd = static_cast<int>(port_.handle());
    // TIOCSBRK holds the break condition until TIOCCBRK clears it.
    return ioctl(fd, on ? TIOCSBRK : TIOCCBRK) == 0;
}

bool QtSerialLine::setDtr(bool on) {
    if (!port_.isOpen())
        return false;
    int bits = TIOCM_DTR;
    // TIOCMBIS sets the bit and TIOCMBIC clears it. The cached flag changes only on success, so
    // dtr() reports the last state that was applied.
    const bool ok = ioctl(static_cast<int>(port_.handle()), on ? TIOCMBIS : TIOCMBIC, &bits) == 0;
    if (ok)
        dtr_ = on;
    return ok;
}

bool QtSerialLine::setRts(bool on) {
    if (!port_.isOpen())
        return false;
    int bits = TIOCM_RTS;
    const bool ok = ioctl(static_cast<int>(port_.handle()), on ? TIOCMBIS : TIOCMBIC, &bits) == 0;
    if (ok)
        rts_ = on;
    return ok;
}

std::optional<ModemLines> QtSerialLine::modemLines() {
    int bits = 0;
    if (!port_.isOpen() || ioctl(static_cast<int>(port_.handle()), TIOCMGET, &bits) != 0)
        return std::nullopt;
    // The three fields are CTS, DSR and carrier detect, in that order.
    return ModemLines{(bits & TIOCM_CTS) != 0, (bits & TIOCM_DSR) != 0, (bits & TIOCM_CAR) != 0};
}

std::optional<QtSerialLine::Counters> QtSerialLine::readCounters() const {
    serial_icounter_struct icount{};
    if (!port_.isOpen() || ioctl(static_cast<int>(port_.handle()), TIOCGICOUNT, &icount) != 0)
        return std::nullopt;
    return Counters{icount.cts,     icount.dsr,    icount.rng, icount.dcd,        icount.frame,
                    icount.overrun, icount.parity, icount.brk, icount.buf_overrun};
}

void QtSerialLine::onReadyRead() {
    // Received is emitted before the counters are read, including on ports that have none.
    emitEvent(SerialEvent::Received);
    // A port without line counters (a pseudo-terminal) is not asked at every byte.
    if (!counters_)
        return;
    const auto now = readCounters();
    // On a failed read the old baseline is kept, so the next successful read reports the whole
    // change.
    if (!now)
        return;
    const Counters before = *counters_;
    counters_ = now;
    // CTS, carrier, ring and overrun emit one event per count; the others emit one event per
    // receive whatever the count. For example, overrun going from 3 to 5 gives two Overrun events,
    // while frame going from 3 to 5 gives one FramingError.
    for (int i = before.cts; i < now->cts; ++i)
        emitEvent(SerialEvent::CtsChange);
    for (int i = before.dcd; i < now->dcd; ++i)
        emitEvent(SerialEvent::CarrierChange);
    for (int i = before.rng; i < now->rng; ++i)
        emitEvent(SerialEvent::Ring);
    if (now->dsr != before.dsr)
        emitEvent(SerialEvent::DsrChange);
    if (now->brk != before.brk)
        emitEvent(SerialEvent::Break);
    if (now->frame != before.frame)
        emitEvent(SerialEvent::FramingError);
    if (now->parity != before.parity)
        emitEvent(SerialEvent::ParityError);
    if (now->bufOverrun != before.bufOverrun)
        emitEvent(SerialEvent::ReceiveOverflow);
    for (int i = before.overrun; i < now->overrun; ++i)
        emitEvent(SerialEvent::Overrun);
}

void QtSerialLine::onError(QSerialPort::SerialPortError error) {
    // A tty that fails a read has hung up for good (a pulled adapter reads ENODEV, a closed
    // terminal EIO): left open, it would wake the loop without end.
    const bool lost =
        (error == QSerialPort::ResourceError || error == QSerialPort::ReadError) && port_.isOpen();
    if (lost)
        port_.close();
    if (error != QSerialPort::NoError)
        port_.clearError();
    if (lost)
        emitEvent(SerialEvent::PortLost);
}

} // namespace eculink
