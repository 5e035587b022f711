// SPDX-License-Identifier: GPL-3.0-or-later
#include "virtual_kline.h"

#include <algorithm>

namespace ecusim {

using eculink::SerialEvent;

VirtualKLine::VirtualKLine(eculink::VirtualClock& clock, int portNumber)
    : clock_(clock), portNumber_(portNumber) {}

// Only the configured port opens; each open resets the rate and handshake lines and drops
// undelivered bytes.
bool VirtualKLine::open(int portNumber) {
    if (portNumber != portNumber_)
        return false;
    open_ = true;
    testerBaud_ = 9600;
    dtr_ = true;
    rts_ = false;
    driver_.clear();
    return true;
}

bool VirtualKLine::setBaudRate(int baud) {
    if (!open_ || baud <= 0)
        return false;
    testerBaud_ = baud;
    return true;
}

Bytes VirtualKLine::readAll() {
    Bytes all;
    all.swap(driver_);
    return all;
}

// Both directions share one wire: each byte starts at now or when the previous one ends, whichever
// is later. At 10400 baud a byte takes 961'538 ns (10 bits).
LineSpan VirtualKLine::occupyWire(int baud) {
    const int64_t start = std::max(clock_.monotonicNs(), wireFreeNs_);
    wireFreeNs_ = start + byteTimeNs(baud);
    return {start, wireFreeNs_};
}

// Runs from the clock's loop, never inside the caller; receivePending_ clears just before the
// handler, so later bytes get a new notice.
void VirtualKLine::notifyTester(SerialEvent event) {
    clock_.atLoop(clock_.monotonicNs(), [this, event] {
        if (event == SerialEvent::Received)
            receivePending_ = false;
        if (handler_ && open_)
            handler_(event, 0);
    });
}

void VirtualKLine::toTester(uint8_t byte, bool garbled) {
    if (!open_)
        return;
    driver_ += static_cast<char>(byte);
    if (garbled)
        notifyTester(SerialEvent::FramingError);
    // Like a serial driver, one notification covers every byte that arrived before it ran.
    if (!receivePending_) {
        receivePending_ = true;
        notifyTester(SerialEvent::Received);
    }
}

bool VirtualKLine::write(const Bytes& bytes) {
    if (!open_)
        return false;
    sent_ += bytes;
    const int baud = testerBaud_;
    for (char c : bytes) {
        const auto byte = static_cast<uint8_t>(c);
        const LineSpan span = occupyWire(baud);
        // Echo and reception happen at the stop bit; a byte at a rate other than the ECU's is
        // echoed but never reaches the controller.
        clock_.atWorld(span.endNs, [this, byte, baud, span] {
            if (!ecu_ || !ecu_->powered())
                return;
            const bool collision = ecu_->takeCollision();
            // A collision flips one bit of the echo only; the ECU still receives the byte as sent.
            toTester(collision ? static_cast<uint8_t>(byte ^ 0x10) : byte, false);
            if (baud == ecuBaud_)
                ecu_->onByte(byte, span);
        });
    }
    return true;
}

bool VirtualKLine::setBreak(bool on) {
    if (!open_)
        return false;
    // An unpowered ECU neither sees the break nor produces a Break event.
    if (ecu_ && ecu_->powered()) {
        ecu_->onLineLevel(on);
        if (!on)
            notifyTester(SerialEvent::Break);
    }
    return true;
}

bool VirtualKLine::setDtr(bool on) {
    if (!open_)
        return false;
    dtr_ = on;
    return true;
}

bool VirtualKLine::setRts(bool on) {
    if (!open_)
        return false;
    rts_ = on;
    return true;
}

std::optional<eculink::ModemLines> VirtualKLine::modemLines() {
    if (!open_)
        return std::nullopt;
    switch (cable_) {
    case CableKind::Loopback:
        return eculink::ModemLines{rts_, dtr_, dtr_};
    case CableKind::Smart:
        return eculink::ModemLines{false, dtr_, false};
    case CableKind::KLine:
        break;
    }
    return eculink::ModemLines{};
}

// Times already past run at the current time.
void VirtualKLine::at(int64_t atNs, std::function<void()> fn) {
    clock_.atWorld(std::max(atNs, clock_.monotonicNs()), std::move(fn));
}

int64_t VirtualKLine::transmit(const Bytes& bytes) {
    const int baud = ecuBaud_;
    for (char c : bytes) {
        const auto byte = static_cast<uint8_t>(c);
        // The rates are compared as each byte completes, so a rate change in the middle of an
        // answer garbles the later bytes into 0xFF with a framing error.
        clock_.atWorld(occupyWire(baud).endNs, [this, byte, baud] {
            const bool garbled = baud != testerBaud_;
            toTester(garbled ? 0xFF : byte, garbled);
        });
    }
    // After the loop, wireFreeNs_ is where the last scheduled byte ends.
    return wireFreeNs_;
}

} // namespace ecusim
