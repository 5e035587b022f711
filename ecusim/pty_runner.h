// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "virtual_ecu.h"

#include <csignal>
#include <map>
#include <string>

namespace ecusim {

struct PtyOptions {
    std::string linkPath; // a symlink to the pseudo-terminal the tester opens
    bool paced = true;
    EcuOptions ecu;
};

// Serves a virtual ECU on a pseudo-terminal: the tester's bytes come back as the echo and
// reach the controller after their wire time at the tester's rate; the controller's
// answers go out paced at its own rate. A pseudo-terminal carries no break, so a quiet line
// wakes the controller. The line times of the tester's bytes come from when they arrive:
// the runner sleeps until they come or the next byte of the line is due. Bytes that wake it
// count from the wake-up less the time it then waited for a processor; bytes found waiting
// after other work or a stop of the process count from the last look that found the
// terminal empty, so a stall of this process never stretches the tester's gaps.
class PtyRunner final : public EcuLine {
public:
    PtyRunner(std::unique_ptr<Controller> controller, PtyOptions options, Faults faults);
    ~PtyRunner() override;

    // Opens the terminal and makes the link; false with a message when that fails.
    bool open(std::string& error);
    // Serves until stop is set (a signal handler sets it); togglePower flips the ECU's
    // power, togglePort removes the terminal (as a pulled USB adapter) or brings a new one.
    void run(const volatile std::sig_atomic_t& stop, volatile std::sig_atomic_t& togglePower,
             volatile std::sig_atomic_t& togglePort);

    VirtualEcu& ecu() { return ecu_; }
    // A second descriptor looked at beside the terminal; readable runs when it has data.
    void watch(int fd, std::function<void()> readable) {
        watchedFd_ = fd;
        watched_ = std::move(readable);
    }

    int64_t nowNs() const override;
    void at(int64_t atNs, std::function<void()> fn) override;
    int64_t transmit(const Bytes& bytes) override;
    void setEcuBaud(int baud) override { ecuBaud_ = baud; }

private:
    int testerBaud() const;
    LineSpan occupyWire(int64_t fromNs, int baud);
    void writeToTester(const Bytes& bytes);
    void onTesterBytes(const Bytes& bytes, int64_t arrivedNs);
    // Reads what the tester sent, if anything, as arrived at arrivedNs; answers whether
    // there was something.
    bool readTester(int64_t arrivedNs);
    void removeTerminal();

    PtyOptions options_;
    VirtualEcu ecu_;
    int master_ = -1;
    int slave_ = -1;
    int ecuBaud_ = 10400;
    int64_t wireFreeNs_ = 0;
    // When the last byte of an answer reached the terminal: the tester cannot have begun
    // its next request before that.
    int64_t answerWrittenNs_ = 0;
    uint64_t sequence_ = 0;
    std::multimap<std::pair<int64_t, uint64_t>, std::function<void()>> tasks_;
    int watchedFd_ = -1;
    std::function<void()> watched_;
};

} // namespace ecusim
