// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bytes.h"

#include <functional>
#include <optional>

namespace eculink {

// What a serial port reports to its owner; delivered on the engine's event loop in
// arrival order.
enum class SerialEvent {
    Received,
    Send,
    CtsChange,
    DsrChange,
    CarrierChange,
    Ring,
    EndOfFile,
    Break,
    FramingError,
    Overrun,
    ReceiveOverflow,
    ParityError,
    TransmitFull,
    SettingsError,
    Unknown,
    // The port went away (a USB adapter pulled out, a terminal closed); it is closed.
    PortLost,
};

struct ModemLines {
    bool cts = false;
    bool dsr = false;
    bool carrier = false;
};

// The K-line port as the engine sees it. Port numbers index the port table from 1.
class SerialLine {
public:
    using EventHandler = std::function<void(SerialEvent event, int code)>;

    virtual ~SerialLine() = default;

    virtual void setEventHandler(EventHandler handler) = 0;

    // Opens port n at 9600 8N1, no handshaking, binary, with DTR asserted.
    virtual bool open(int portNumber) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Whether port n can be opened now (a USB adapter: once its device node is there for us).
    // Asked while a port is not ready, the port wakes the event loop when that may change.
    virtual bool portReady(int portNumber) = 0;
    virtual bool isModemPort(int portNumber) = 0;

    // Sets the rate of the open port in the driver; the rate read back, or 0 when unknown.
    virtual bool setBaudRate(int baud) = 0;
    virtual int baudRate() const = 0;

    virtual std::size_t bytesWaiting() = 0;
    virtual Bytes readAll() = 0;
    virtual bool write(const Bytes& bytes) = 0;
    virtual void flushInput() = 0;

    virtual bool setBreak(bool on) = 0;
    virtual bool setDtr(bool on) = 0;
    virtual bool setRts(bool on) = 0;
    virtual bool dtr() const = 0;
    virtual bool rts() const = 0;
    // Input lines; none on a port without modem lines (a pseudo-terminal, for one).
    virtual std::optional<ModemLines> modemLines() = 0;
};

} // namespace eculink
