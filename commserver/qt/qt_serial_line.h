// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "port_table.h"
#include "serial_line.h"

#include <QFileSystemWatcher>
#include <QSerialPort>

namespace eculink {

// The K-line port on a real tty through QSerialPort. Line errors (overrun, framing,
// break, parity) come from the driver's counters, read with every receive. A port that
// goes away (a USB adapter pulled out) is closed and reported to the engine.
class QtSerialLine final : public SerialLine {
public:
    explicit QtSerialLine(PortTable ports);
    ~QtSerialLine() override;

    void setEventHandler(EventHandler handler) override { handler_ = std::move(handler); }
    bool open(int portNumber) override;
    void close() override;
    bool isOpen() const override { return port_.isOpen(); }
    bool portReady(int portNumber) override;
    bool isModemPort(int portNumber) override;
    bool setBaudRate(int baud) override;
    int baudRate() const override;
    std::size_t bytesWaiting() override;
    Bytes readAll() override;
    bool write(const Bytes& bytes) override;
    void flushInput() override;
    bool setBreak(bool on) override;
    bool setDtr(bool on) override;
    bool setRts(bool on) override;
    bool dtr() const override { return dtr_; }
    bool rts() const override { return rts_; }
    std::optional<ModemLines> modemLines() override;

    const PortTable& ports() const { return ports_; }

private:
    struct Counters {
        int cts = 0, dsr = 0, rng = 0, dcd = 0, frame = 0, overrun = 0, parity = 0, brk = 0,
            bufOverrun = 0;
    };
    std::optional<Counters> readCounters() const;
    void onReadyRead();
    void onError(QSerialPort::SerialPortError error);
    void emitEvent(SerialEvent event, int code = 0);
    // Watches the folder a missing device node will appear in (the nearest one there).
    void watchForNode(const QString& path);

    PortTable ports_;
    QSerialPort port_;
    QFileSystemWatcher nodeWatch_;
    EventHandler handler_;
    std::optional<Counters> counters_;
    bool dtr_ = false;
    bool rts_ = false;
};

} // namespace eculink
