// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "serial_line.h"
#include "virtual_clock.h"
#include "virtual_ecu.h"

namespace ecusim {

// What the interface cable does with the handshake lines.
enum class CableKind {
    KLine,    // a plain K-line interface: DTR and RTS drive nothing back
    Loopback, // RTS looped to CTS, DTR to DSR and carrier detect (a foreign cable)
    Smart,    // DTR looped to DSR only (the maker's own interface)
};

// A K-line on the comm engine's virtual clock: the engine's serial port on one end, a
// virtual ECU on the other. Every byte takes its wire time at the sender's rate, the line
// echoes what the tester sends while the ECU is powered, and bytes sent at a rate the
// receiver is not set to arrive as framing errors.
class VirtualKLine final : public eculink::SerialLine, public EcuLine {
public:
    explicit VirtualKLine(eculink::VirtualClock& clock, int portNumber = 1);

    void attach(VirtualEcu* ecu) { ecu_ = ecu; }
    void setCable(CableKind cable) { cable_ = cable; }
    int testerBaud() const { return testerBaud_; }
    // Every byte the tester wrote, for tests that check framing.
    const Bytes& sent() const { return sent_; }
    void clearSent() { sent_.clear(); }
    static int64_t byteTimeNs(int baud) { return 10'000'000'000LL / baud; }

    // SerialLine, the tester's end.
    void setEventHandler(EventHandler handler) override { handler_ = std::move(handler); }
    bool open(int portNumber) override;
    void close() override { open_ = false; }
    bool isOpen() const override { return open_; }
    bool portReady(int portNumber) override { return portNumber == portNumber_; }
    bool isModemPort(int) override { return false; }
    bool setBaudRate(int baud) override;
    int baudRate() const override { return open_ ? testerBaud_ : 0; }
    std::size_t bytesWaiting() override { return driver_.size(); }
    Bytes readAll() override;
    bool write(const Bytes& bytes) override;
    void flushInput() override { driver_.clear(); }
    bool setBreak(bool on) override;
    bool setDtr(bool on) override;
    bool setRts(bool on) override;
    bool dtr() const override { return dtr_; }
    bool rts() const override { return rts_; }
    std::optional<eculink::ModemLines> modemLines() override;

    // EcuLine, the controller's end.
    int64_t nowNs() const override { return clock_.monotonicNs(); }
    void at(int64_t atNs, std::function<void()> fn) override;
    int64_t transmit(const Bytes& bytes) override;
    void setEcuBaud(int baud) override { ecuBaud_ = baud; }

private:
    LineSpan occupyWire(int baud);
    void toTester(uint8_t byte, bool garbled);
    void notifyTester(eculink::SerialEvent event);

    eculink::VirtualClock& clock_;
    int portNumber_;
    VirtualEcu* ecu_ = nullptr;
    EventHandler handler_;
    CableKind cable_ = CableKind::KLine;
    bool open_ = false;
    int testerBaud_ = 9600;
    int ecuBaud_ = 10400;
    bool dtr_ = false;
    bool rts_ = false;
    bool receivePending_ = false;
    int64_t wireFreeNs_ = 0;
    Bytes driver_;
    Bytes sent_;
};

} // namespace ecusim
