// SPDX-License-Identifier: GPL-3.0-or-later
#include "pty_runner.h"

#include "termios2_rate.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace ecusim {

namespace {

int64_t monotonicNow() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// Set when this process is continued after a stop (a debugger, SIGSTOP).
volatile std::sig_atomic_t continued = 0;

void onContinued(int) {
    continued = 1;
}

// The time this thread has spent ready to run but waiting for a processor, from the
// kernel's scheduler statistics (second field); 0 where they cannot be read.
int64_t queuedNs(int schedstat) {
    char text[96] = {};
    if (schedstat < 0 || ::pread(schedstat, text, sizeof text - 1, 0) <= 0)
        return 0;
    char* end = nullptr;
    std::strtoll(text, &end, 10);
    return std::strtoll(end, nullptr, 10);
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
    removeTerminal();
}

void PtyRunner::removeTerminal() {
    if (!options_.linkPath.empty())
        ::unlink(options_.linkPath.c_str());
    if (slave_ >= 0)
        ::close(slave_);
    if (master_ >= 0)
        ::close(master_);
    slave_ = master_ = -1;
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

void PtyRunner::at(int64_t atNs, std::function<void()> fn) {
    tasks_.emplace(std::make_pair(atNs, sequence_++), std::move(fn));
}

int PtyRunner::testerBaud() const {
    const int baud = eculink::ReadDriverBaudRate(slave_);
    return baud > 0 ? baud : 10400;
}

LineSpan PtyRunner::occupyWire(int64_t fromNs, int baud) {
    const int64_t start = std::max(fromNs, wireFreeNs_);
    wireFreeNs_ = start + (options_.paced ? byteTimeNs(baud) : 0);
    return {start, wireFreeNs_};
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

int64_t PtyRunner::transmit(const Bytes& bytes) {
    const int baud = ecuBaud_;
    const int64_t now = monotonicNow();
    for (char c : bytes) {
        at(occupyWire(now, baud).endNs, [this, c, baud] {
            // Sent at a rate the tester is not set to, a byte arrives garbled.
            writeToTester(Bytes(1, baud == testerBaud() ? c : '\xFF'));
            answerWrittenNs_ = monotonicNow();
        });
    }
    return wireFreeNs_;
}

void PtyRunner::onTesterBytes(const Bytes& bytes, int64_t arrivedNs) {
    const int baud = testerBaud();
    // No break crosses a pseudo-terminal: a tester back at 10400 baud after a quiet line
    // is waking the controller up.
    if (baud != ecuBaud_ && baud == 10400 && ecu_.lineQuietForWakeUp(arrivedNs))
        ecu_.resetToDefaultRate();
    for (char c : bytes) {
        const auto byte = static_cast<uint8_t>(c);
        const LineSpan span = occupyWire(arrivedNs, baud);
        at(span.endNs, [this, byte, baud, span] {
            if (!ecu_.powered())
                return;
            const bool collision = ecu_.takeCollision();
            writeToTester(Bytes(1, static_cast<char>(collision ? byte ^ 0x10 : byte)));
            if (baud == ecuBaud_)
                ecu_.onByte(byte, span);
        });
    }
}

void PtyRunner::run(const volatile std::sig_atomic_t& stop, volatile std::sig_atomic_t& togglePower,
                    volatile std::sig_atomic_t& togglePort) {
    // The signals that end or change the run are let in only while the runner waits, so
    // one that comes between a look at the flags and the wait still ends the wait.
    sigset_t handled;
    sigemptyset(&handled);
    for (int signal : {SIGINT, SIGTERM, SIGUSR1, SIGUSR2})
        sigaddset(&handled, signal);
    sigset_t waitMask;
    sigprocmask(SIG_BLOCK, &handled, &waitMask);
    struct sigaction onContinue {};
    onContinue.sa_handler = onContinued;
    sigaction(SIGCONT, &onContinue, nullptr);
    const int schedstat = ::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
    // The last moment the terminal was seen empty: whatever is read later arrived after it.
    int64_t lastEmptyNs = monotonicNow();
    while (!stop) {
        if (togglePower) {
            togglePower = 0;
            ecu_.faults.noPower = !ecu_.faults.noPower;
        }
        if (togglePort) {
            togglePort = 0;
            // The controller keeps its state: only the tester's port comes and goes.
            std::string error;
            if (master_ >= 0)
                removeTerminal();
            else if (!open(error))
                std::fprintf(stderr, "ecusim: %s\n", error.c_str());
        }
        while (!tasks_.empty() && tasks_.begin()->first.first <= monotonicNow()) {
            auto task = std::move(tasks_.begin()->second);
            tasks_.erase(tasks_.begin());
            task();
        }
        // Bytes that came while this process was busy were sent in time: they count from
        // the last look that found the terminal empty, however late this process came to
        // read them. Bytes that follow an answer went out after it reached the terminal;
        // without a look between the two they count from now, or a stall here would
        // shorten the tester's pause after the answer.
        const int64_t lookedNs = monotonicNow();
        if (readTester(answerWrittenNs_ > lastEmptyNs ? lookedNs : lastEmptyNs))
            continue;
        lastEmptyNs = lookedNs;
        // Asleep until the tester's bytes come or the next byte of the line is due: the
        // bytes wake the wait as they arrive, and nanosecond time-outs keep every byte at its
        // wire time.
        timespec timeout{};
        const bool due = !tasks_.empty();
        if (due) {
            const int64_t waitNs = std::max<int64_t>(tasks_.begin()->first.first - lookedNs, 0);
            timeout = {static_cast<time_t>(waitNs / 1'000'000'000),
                       static_cast<long>(waitNs % 1'000'000'000)};
        }
        pollfd fds[] = {{master_, POLLIN, 0}, {watchedFd_, POLLIN, 0}};
        const nfds_t count = watchedFd_ >= 0 ? 2 : 1;
        continued = 0;
        const int64_t queuedBeforeNs = queuedNs(schedstat);
        const int ready = ::ppoll(fds, count, due ? &timeout : nullptr, &waitMask);
        if (ready < 0 && errno != EINTR)
            break;
        if (ready <= 0)
            continue;
        if (fds[1].revents & POLLIN)
            watched_();
        // Bytes that woke the wait arrived as it woke, less the time this process then
        // waited for a processor; after a stop of the process they count from the last
        // look, as bytes found waiting do.
        if (fds[0].revents & POLLIN) {
            const int64_t wokeNs = monotonicNow();
            const int64_t arrivedNs =
                continued ? lastEmptyNs
                          : std::max(lastEmptyNs, wokeNs - (queuedNs(schedstat) - queuedBeforeNs));
            readTester(arrivedNs);
            lastEmptyNs = arrivedNs;
        }
    }
    if (schedstat >= 0)
        ::close(schedstat);
    signal(SIGCONT, SIG_DFL);
    sigprocmask(SIG_SETMASK, &waitMask, nullptr);
}

bool PtyRunner::readTester(int64_t arrivedNs) {
    char buffer[4096];
    const ssize_t n = master_ >= 0 ? ::read(master_, buffer, sizeof buffer) : -1;
    if (n <= 0)
        return false;
    onTesterBytes(Bytes(buffer, static_cast<std::size_t>(n)), arrivedNs);
    return true;
}

} // namespace ecusim
