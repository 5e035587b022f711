#include "pty_runner.h"

#include "termios2_rate.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace ecusim {

namespace {

constexpr int64_t kNsPerMs = 1'000'000;

int64_t monotonicNow() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

int64_t byteTimeNs(int baud) {
    return 10'000'000'000LL / (baud > 0 ? baud : 10400);
}

} // namespace

PtyRunner::PtyRunner(std::unique_ptr<Controller> controller, PtyOptions options, Faults faults)
    : options_(std::move(options)), ecu_(*this, std::move(controller), options_.ecu) {
    ecu_.faults = faults;
}

PtyRunner::~PtyRunner() {
    if (!options_.linkPath.empty())
        ::unlink(options_.linkPath.c_str());
    if (slave_ >= 0)
        ::close(slave_);
    if (master_ >= 0)
        ::close(master_);
}

bool PtyRunner::open(std::string& error) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
        error = std::string("cannot open a pseudo-terminal: ") + std::strerror(errno);
        return false;
    }
    const char* slaveName = ptsname(master_);
    // Holding the terminal's other end keeps it alive while the tester closes and reopens it.
    slave_ = ::open(slaveName, O_RDWR | O_NOCTTY);
    if (slave_ < 0) {
        error = std::string("cannot open ") + slaveName + ": " + std::strerror(errno);
        return false;
    }
    termios raw{};
    tcgetattr(slave_, &raw);
    cfmakeraw(&raw);
    tcsetattr(slave_, TCSANOW, &raw);
    eculink::SetDriverBaudRate(slave_, 10400);
    ::unlink(options_.linkPath.c_str());
    if (::symlink(slaveName, options_.linkPath.c_str()) != 0) {
        error = "cannot make the link " + options_.linkPath + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

int64_t PtyRunner::nowNs() const {
    return monotonicNow();
}

void PtyRunner::after(int64_t delayNs, std::function<void()> fn) {
    tasks_.emplace(std::make_pair(monotonicNow() + delayNs, sequence_++), std::move(fn));
}

int PtyRunner::testerBaud() const {
    const int baud = eculink::ReadDriverBaudRate(slave_);
    return baud > 0 ? baud : 10400;
}

int64_t PtyRunner::occupyWire(int baud) {
    const int64_t start = std::max(monotonicNow(), wireFreeNs_);
    wireFreeNs_ = start + (options_.paced ? byteTimeNs(baud) : 0);
    return wireFreeNs_;
}

void PtyRunner::writeToTester(const Bytes& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            if (errno == EAGAIN || errno == EINTR)
                continue;
            return;
        }
        done += static_cast<std::size_t>(n);
    }
}

void PtyRunner::transmit(const Bytes& bytes) {
    const int baud = ecuBaud_;
    for (char c : bytes) {
        const int64_t end = occupyWire(baud);
        tasks_.emplace(std::make_pair(end, sequence_++), [this, c, baud] {
            // Sent at a rate the tester is not set to, a byte arrives garbled.
            writeToTester(Bytes(1, baud == testerBaud() ? c : '\xFF'));
        });
    }
}

void PtyRunner::onTesterBytes(const Bytes& bytes) {
    const int baud = testerBaud();
    // No break crosses a pseudo-terminal: a tester back at 10400 baud after a quiet line
    // is waking the controller up.
    if (baud != ecuBaud_ && baud == 10400 && ecu_.lineQuietForWakeUp())
        ecu_.resetToDefaultRate();
    for (char c : bytes) {
        const auto byte = static_cast<uint8_t>(c);
        const int64_t end = occupyWire(baud);
        tasks_.emplace(std::make_pair(end, sequence_++), [this, byte, baud] {
            if (!ecu_.powered())
                return;
            const bool collision = ecu_.takeCollision();
            writeToTester(Bytes(1, static_cast<char>(collision ? byte ^ 0x10 : byte)));
            if (baud == ecuBaud_)
                ecu_.onByte(byte);
        });
    }
}

void PtyRunner::run(const volatile std::sig_atomic_t& stop,
                    volatile std::sig_atomic_t& togglePower) {
    char buffer[4096];
    while (!stop) {
        if (togglePower) {
            togglePower = 0;
            ecu_.faults.noPower = !ecu_.faults.noPower;
        }
        // Nanosecond time-outs keep every byte at its wire time.
        int64_t waitNs = 200 * kNsPerMs;
        if (!tasks_.empty())
            waitNs = std::max<int64_t>(0, tasks_.begin()->first.first - monotonicNow());
        const timespec timeout{static_cast<time_t>(waitNs / 1'000'000'000),
                               static_cast<long>(waitNs % 1'000'000'000)};
        pollfd fd{master_, POLLIN, 0};
        if (::ppoll(&fd, 1, &timeout, nullptr) < 0 && errno != EINTR)
            return;
        if (fd.revents & POLLIN) {
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n > 0)
                onTesterBytes(Bytes(buffer, static_cast<std::size_t>(n)));
        }
        while (!tasks_.empty() && tasks_.begin()->first.first <= monotonicNow()) {
            auto task = std::move(tasks_.begin()->second);
            tasks_.erase(tasks_.begin());
            task();
        }
    }
}

} // namespace ecusim
