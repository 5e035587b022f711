#pragma once

#include "controller.h"

#include <functional>
#include <memory>

namespace ecusim {

// What the ECU core needs of the line it hangs on.
class EcuLine {
public:
    virtual ~EcuLine() = default;
    virtual int64_t nowNs() const = 0;
    virtual void after(int64_t delayNs, std::function<void()> fn) = 0;
    // Sends bytes at the ECU's current rate once the line is free.
    virtual void transmit(const Bytes& bytes) = 0;
    virtual void setEcuBaud(int baud) = 0;
};

// Faults injected on demand; counts apply to the next requests and run down.
struct Faults {
    bool noPower = false;       // no echo and no answer: cable unplugged or ignition off
    bool silent = false;        // echo, but the controller never answers
    int busy = 0;               // answers 7F sid 21 (busy, repeat request)
    int routineNotComplete = 0; // answers 7F sid 23
    int responsePending = 0;    // answers 7F sid 78 before the real answer
    int collisions = 0;         // corrupts one echo byte of a request
    int badChecksums = 0;       // sends an answer with a wrong checksum
};

struct EcuOptions {
    int p2Ms = 20;
    // On a pseudo-terminal no break is seen: a quiet line of 50 ms then wakes the ECU.
    bool wakeByIdle = false;
};

// The controller's K-line interface: assembles requests from bytes as they complete on
// the wire, checks the checksum, the address and the wake-up, hands requests to the
// controller and sends its answers after the reply delay.
class VirtualEcu {
public:
    VirtualEcu(EcuLine& line, std::unique_ptr<Controller> controller, EcuOptions options = {});

    // A byte the tester sent has completed on the wire.
    void onByte(uint8_t byte);
    // The tester pulls the line low (break) or releases it.
    void onLineLevel(bool low);

    // The line echoes only while the controller is powered.
    bool powered() const { return !faults.noPower; }
    // Whether the echo of the next byte is to be corrupted (a collision).
    bool takeCollision();

    // Back to the default rate with no session, as after a wake-up or a session time-out.
    void resetToDefaultRate();
    // Whether a byte starting now follows a quiet line long enough to count as a wake-up.
    bool lineQuietForWakeUp() const;

    Controller& controller() { return *controller_; }
    bool inSession() const { return inSession_; }

    Faults faults;

private:
    void process(const Bytes& message);
    void processLegacy(const Bytes& message);
    void checkLegacyEnd(uint64_t generation);
    void send(std::vector<Answer> answers, bool legacy);
    bool wokenFor(int64_t firstByteNs) const;
    int64_t nowMs() const { return line_.nowNs() / 1'000'000; }

    EcuLine& line_;
    std::unique_ptr<Controller> controller_;
    EcuOptions options_;

    Bytes rx_;
    int64_t firstByteNs_ = 0;
    int64_t lastByteNs_ = -1'000'000'000'000;
    int64_t quietBeforeNs_ = 0;
    int64_t lowSinceNs_ = -1;
    int64_t wakeLowNs_ = 0;
    int64_t wakeHighNs_ = -1;
    bool inSession_ = false;
    int64_t lastRequestNs_ = 0;
    uint64_t generation_ = 0;
};

} // namespace ecusim
