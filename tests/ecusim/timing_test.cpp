// SPDX-License-Identifier: GPL-3.0-or-later
// The controller's K-line timing on the virtual clock, driven byte by byte by a hand-made
// tester: a strict controller ignores every fault and says what it measured, a lenient one
// answers.
#include "controllers.h"
#include "engine_fixture.h"
#include "kline_frame.h"
#include "virtual_kline.h"

#include <functional>

namespace ecusim {
namespace {

using eculink::kNsPerMs;
using eculink::test::hex;

int64_t Ns(double ms) {
    return static_cast<int64_t>(ms * kNsPerMs);
}

class Tester {
public:
    explicit Tester(bool strict) {
        EcuOptions options;
        options.strict = strict;
        ecu_ = std::make_unique<VirtualEcu>(line_, MakeController(eculink::ecuWeber11), options);
        ecu_->onViolation = [this](const std::string& what) { violations.push_back(what); };
        line_.attach(ecu_.get());
        line_.open(1);
        line_.setBaudRate(10400);
    }
    void wait(double ms) { clock_.sleepUntil(clock_.monotonicNs() + Ns(ms)); }
    void wake(double lowMs = 25, double highMs = 25) {
        wait(300);
        line_.setBreak(true);
        wait(lowMs);
        line_.setBreak(false);
        wait(highMs);
    }
    // Sends a frame, pausing gapMs after its first gapAfter bytes; answers the reply's data.
    Bytes ask(const Bytes& frame, std::size_t gapAfter = 0, double gapMs = 0) {
        line_.readAll();
        line_.write(frame.substr(0, gapAfter));
        wait(gapMs + static_cast<double>(gapAfter * VirtualKLine::byteTimeNs(line_.testerBaud())) /
                         kNsPerMs);
        line_.write(frame.substr(gapAfter));
        // Echo and reply; the clock stops with the reply's last byte.
        Bytes in;
        const auto received = [&](std::size_t n) {
            clock_.runUntil(
                [&] {
                    in += line_.readAll();
                    return in.size() >= n;
                },
                200);
            return clock_.monotonicNs();
        };
        const int64_t requestEndNs = received(frame.size());
        replyDelayNs = received(frame.size() + 1) - VirtualKLine::byteTimeNs(line_.testerBaud()) -
                       requestEndNs;
        const auto whole = [&] {
            in += line_.readAll();
            if (in.size() <= frame.size())
                return false;
            const std::size_t length = eculink::ExpectedLength(in.substr(frame.size()));
            return length != 0 && in.size() >= frame.size() + length;
        };
        clock_.runUntil(whole, 200);
        const auto reply = eculink::ParseFrame(in.substr(std::min(frame.size(), in.size())));
        return reply ? reply->data : Bytes{};
    }
    Bytes start() { return ask(eculink::BuildRequest(hex("81"), 0x11)); }
    Bytes request(const std::string& data) { return ask(eculink::BuildRequest(hex(data), 0x11)); }
    void setBaud(int baud) { line_.setBaudRate(baud); }

    std::vector<std::string> violations;
    // From the end of the last request to the start of its reply.
    int64_t replyDelayNs = 0;

private:
    eculink::VirtualClock clock_;
    VirtualKLine line_{clock_};
    std::unique_ptr<VirtualEcu> ecu_;
};

struct Fault {
    const char* name;
    std::function<Bytes(Tester&)> provoke; // answers the reply to the faulty request
    const char* measured;                  // what the strict controller reports
};

TEST(LineTiming, AStrictControllerIgnoresEachFaultALenientOneAnswers) {
    const Fault faults[] = {
        {"wake-up low 26.5 ms",
         [](Tester& t) {
             t.wake(26.5, 25);
             return t.start();
         },
         "low 26.5 ms, high 25.0 ms"},
        {"wake-up high 23.5 ms",
         [](Tester& t) {
             t.wake(25, 23.5);
             return t.start();
         },
         "high 23.5 ms"},
        {"tester inter-byte gap 21 ms",
         [](Tester& t) {
             t.wake();
             t.start();
             return t.ask(eculink::BuildRequest(hex("21 A0"), 0x11), 2, 21);
         },
         "inter-byte gap 21.0 ms after 2 bytes"},
        {"legislated header",
         [](Tester& t) {
             t.wake();
             t.start();
             Bytes frame = hex("42 11 F1 21 A0");
             return t.ask(frame + Bytes(1, static_cast<char>(eculink::Checksum(frame))));
         },
         "header format 42"},
        {"P3 under the minimum AccessTimingParameters set",
         [](Tester& t) {
             t.wake();
             t.start();
             t.request("10 85 64");
             t.setBaud(57600);
             // P2 0..1000 ms, P3 at least 2 ms, P3max 5 s.
             t.request("83 03 00 28 04 14 00");
             return t.ask(eculink::BuildRequest(hex("3E"), 0x11));
         },
         "P3 0.0 ms after the last answer (at least 2.0 ms)"},
    };
    for (const auto& fault : faults) {
        SCOPED_TRACE(fault.name);
        Tester strict(true);
        EXPECT_TRUE(fault.provoke(strict).empty());
        ASSERT_EQ(strict.violations.size(), 1u);
        EXPECT_NE(strict.violations.front().find(fault.measured), std::string::npos)
            << strict.violations.front();

        Tester lenient(false);
        EXPECT_FALSE(fault.provoke(lenient).empty());
        EXPECT_TRUE(lenient.violations.empty());
    }
}

TEST(LineTiming, ReplyDelayLiesInTheDefaultWindowAndFollowsTheTestersWindow) {
    Tester t(true);
    t.wake();
    ASSERT_FALSE(t.start().empty());
    ASSERT_FALSE(t.request("21 A0").empty());
    EXPECT_GE(t.replyDelayNs, Ns(25));
    EXPECT_LE(t.replyDelayNs, Ns(50));

    t.request("10 85 64");
    t.setBaud(57600);
    // P2 from 40 ms to 1 s: the controller waits the 40 ms from the next request on.
    t.request("83 03 50 28 00 14 00");
    t.wait(5);
    ASSERT_FALSE(t.request("3E").empty());
    EXPECT_EQ(t.replyDelayNs, Ns(40));
    EXPECT_TRUE(t.violations.empty());
}

} // namespace
} // namespace ecusim
