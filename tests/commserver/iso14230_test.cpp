// SPDX-License-Identifier: GPL-3.0-or-later
#include "link_fixture.h"

#include <algorithm>

namespace eculink::test {
namespace {

// Each test starts with the server running synchronously, debug mode on and the port open.
// `openSession` then adds the wake-up and `StartCommunication` that a family start-up performs.
class MessageLayer : public LinkTest {
protected:
    void SetUp() override { startWithOpenPort(); }
    // Wakes the controller and opens its session, as a family start-up does.
    void openSession() {
        thread.doFastInit();
        const Exchange start = thread.isoSendCommand(families.kwp.StartCommunication);
        ASSERT_EQ(start.status, statusPositive);
        ASSERT_EQ(start.reply, hex("C1 EF 8F"));
        // Clearing the line record and the event list here means later checks on `line.sent()` and
        // `events` see only the test's own exchange, not the session start.
        line.clearSent();
        events.all.clear();
    }
    // True when any trace line contains `text` anywhere as a substring, so callers can match part
    // of a longer trace message.
    bool traceHas(const std::string& text) const {
        const auto& lines = thread.trace.traceLines();
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& entry) {
            return entry.find(text) != std::string::npos;
        });
    }
};

// The length fits in the format byte up to 63 data bytes, and the checksum is the low byte of the
// sum of all frame bytes. For the keep-alive, 0x02 + 0x21 + 0xA0 = 0xC3. For 63 bytes of 0x01,
// 0x3F + 63 = 126 = 0x7E.
TEST_F(MessageLayer, FramesEveryRequestForm) {
    struct Case {
        const char* name;
        Bytes packet;
        Bytes expected;
    };
    const Case cases[] = {
        {"keep-alive", hex("21 A0"), hex("02 21 A0 C3")},
        {"63 bytes", Bytes(63, '\x01'), hex("3F") + Bytes(63, '\x01') + hex("7E")},
        {"segment check", hex("31 01 82 00 00 87 FF FF 12 34 AB CD"),
         hex("0C 31 01 82 00 00 87 FF FF 12 34 AB CD") +
             Bytes(1, static_cast<char>((0x0C + 0x31 + 0x01 + 0x82 + 0x87 + 0xFF + 0xFF + 0x12 +
                                         0x34 + 0xAB + 0xCD) &
                                        0xFF))},
    };
    // The same `message.outPacket` is overwritten by each send, so it is checked after every call.
    for (const auto& c : cases) {
        thread.isoSend2kPacket(c.packet);
        EXPECT_EQ(thread.message.outPacket, c.expected) << c.name;
    }

    // With 129 bytes (service 0x36 plus 128 data), the format byte is 00 and a separate length
    // byte 0x81 follows. The frame is three header bytes plus 128 data bytes plus the checksum,
    // 132 bytes in all.
    thread.isoSend2kPacket(hex("36") + Bytes(128, '\x55'));
    EXPECT_EQ(thread.message.outPacket.substr(0, 3), hex("00 81 36"));
    EXPECT_EQ(thread.message.outPacket.size(), 3u + 128u + 1u);

    // Five bytes still fit in the format byte, so the frame starts 05 with no length byte.
    thread.isoSend2kPacket(hex("37 CA FE F0 0D"));
    EXPECT_EQ(thread.message.outPacket.substr(0, 6), hex("05 37 CA FE F0 0D"));
}

// The StartCommunication request for this device is addressed to 0x7A from F1. Its checksum is
// (0x81 + 0x7A + 0xF1 + 0x81) & 0xFF = 0x6D.
TEST_F(MessageLayer, StartCommunicationGoesOutByteByByte) {
    InitKwpCommands(families.kwp, ecuWeber7A);
    std::vector<int64_t> writes;
    line.clearSent();
    const int64_t start = clock.monotonicNs();
    thread.isoSend2kPacket(families.kwp.StartCommunication);
    EXPECT_EQ(line.sent(), hex("81 7A F1 81 6D"));
    // Five bytes, each followed by at least 6 ms.
    EXPECT_GE(clock.monotonicNs() - start, 5 * 6 * kNsPerMs);
}

// Without fast init, the strict controller ignores the request, the send returns status 3 and one
// violation is logged. The test clears that violation so `TearDown` does not fail.
TEST_F(MessageLayer, WakeUpPatternOpensTheSessionAndNothingElseDoes) {
    EXPECT_EQ(thread.isoSendCommand(families.kwp.StartCommunication).status, 3);
    EXPECT_FALSE(ecu->inSession());
    ASSERT_EQ(violations.size(), 1u);
    EXPECT_EQ(violations.front(), "StartCommunication ignored: no wake-up pattern before it");
    violations.clear();

    // Phases 1 and 2 of the recorded wake-up pattern must each last exactly 25 ms before
    // StartCommunication succeeds with status 1.
    thread.doFastInit();
    const auto& phases = thread.lastFastInitPhasesNs;
    EXPECT_EQ(phases[1], 25 * kNsPerMs);
    EXPECT_EQ(phases[2], 25 * kNsPerMs);
    EXPECT_EQ(thread.isoSendCommand(families.kwp.StartCommunication).status, 1);
    EXPECT_TRUE(ecu->inSession());
}

TEST_F(MessageLayer, ReplyIsHandedOnWhenItsLastByteArrives) {
    openSession();
    const int64_t start = clock.monotonicNs();
    const Exchange read = thread.isoSendCommand(hex("21 A0"));
    ASSERT_EQ(read.status, statusPositive);
    // `byte` is the virtual line's time for one byte at 10400 baud. The sum below counts on that
    // exact figure.
    const int64_t byte = ecusim::VirtualKLine::byteTimeNs(10400);
    // The p3 gap (1 ms, served as the 2 ms floor of a wait), four request bytes with their
    // echo, the ECU's reply delay and sixteen reply bytes: not a microsecond more.
    EXPECT_EQ(clock.monotonicNs() - start,
              2 * kNsPerMs + 4 * byte + ecusim::kDefaultP2Ms * kNsPerMs + 16 * byte);
    EXPECT_EQ(read.reply.substr(0, 2), hex("61 A0"));
    // Sixteen bytes arrive on the line but twelve reach the caller; the frame's other four bytes
    // are not part of `reply`.
    EXPECT_EQ(read.reply.size(), 12u);
}

// The controller answers busy twice and routine-not-complete once, so the request goes out four
// times (one 0xA0 per request). There are three waits of at least 200 ms each, 600 ms in all,
// before the positive reply.
TEST_F(MessageLayer, BusyAndRoutineNotCompleteRepeatAfter200ms) {
    openSession();
    ecu->faults.busy = 2;
    ecu->faults.routineNotComplete = 1;
    const int64_t start = nowMs();
    EXPECT_EQ(thread.isoSendCommand(hex("21 A0")).status, 1);
    EXPECT_EQ(std::count(line.sent().begin(), line.sent().end(), '\xA0'), 4);
    EXPECT_GE(nowMs() - start, 3 * 200);
}

// A response-pending reply makes the engine keep listening: exactly one request is on the line,
// and the long wait is set to 2500.
TEST_F(MessageLayer, ResponsePendingWaitsWithoutSendingAgain) {
    openSession();
    ecu->faults.responsePending = 1;
    const Exchange read = thread.isoSendCommand(hex("21 A0"));
    EXPECT_EQ(read.status, statusPositive);
    EXPECT_EQ(line.sent(), hex("02 21 A0 C3"));
    EXPECT_EQ(thread.timing.longWait, 2500);
    EXPECT_EQ(read.reply.substr(0, 2), hex("61 A0"));
}

// With `gWeberRunning` set, three unanswered sends end the exchange with status 2. A single
// `ecuNoComm` is raised.
TEST_F(MessageLayer, ThreeSilentAttemptsEndTheExchange) {
    openSession();
    ecu->faults.silent = true;
    thread.wide.gWeberRunning = true;
    EXPECT_EQ(thread.isoSendCommand(hex("21 A0")).status, 2);
    EXPECT_EQ(line.sent(), hex("02 21 A0 C3") + hex("02 21 A0 C3") + hex("02 21 A0 C3"));
    EXPECT_TRUE(traceHas("## Aborting after 3 retries in IsoSendCommand"));
    // No reply while a family loop runs: the client hears of it once.
    EXPECT_EQ(events.statuses(), std::vector<int>{ecuNoComm});
}

// A TransferData request (0x36) that gets no answer is not repeated: the call returns
// `statusNoEcho` after one data packet.
TEST_F(MessageLayer, SilenceAfterStartCommunicationOrTransferDataEndsAtOnce) {
    openSession();
    ecu->faults.silent = true;
    EXPECT_EQ(thread.isoSendCommand(hex("36") + Bytes(16, '\x11')).status, statusNoEcho);
    EXPECT_EQ(thread.message.sentDataPackets, 1);
}

// With power removed, no echo returns. The call gives status 3 after at least 400 ms and raises
// two `ecuNoCableOrPower` events.
TEST_F(MessageLayer, MissingEchoReportsNoCableOrPower) {
    openSession();
    ecu->faults.noPower = true;
    const int64_t start = nowMs();
    EXPECT_EQ(thread.isoSendCommand(hex("21 A0")).status, 3);
    // Both the echo check and the exchange report it; this status is never suppressed.
    EXPECT_EQ(events.statuses(), (std::vector<int>{ecuNoCableOrPower, ecuNoCableOrPower}));
    EXPECT_GE(nowMs() - start, 400);

    // The echo back: the cable is detected again.
    ecu->faults.noPower = false;
    EXPECT_EQ(thread.isoSendCommand(hex("21 A0")).status, 1);
    EXPECT_EQ(events.statuses().back(), ecuCableDetected);
}

// A collision at index 1 of the echo is handled like a missing echo: status 3, with one
// `ecuNoCableOrPower` event and a trace line naming the index.
TEST_F(MessageLayer, CollisionOnTheLineIsAMissingEcho) {
    openSession();
    ecu->faults.collisions = 1;
    EXPECT_EQ(thread.isoSendCommand(hex("21 A0")).status, 3);
    EXPECT_TRUE(traceHas("Data Collision on K-Line at 1!"));
    EXPECT_EQ(events.statuses(), std::vector<int>{ecuNoCableOrPower});
}

// One reply with a bad checksum is dropped and the request is sent again. The second, good reply
// is the one returned.
TEST_F(MessageLayer, CorruptedReplyNeverReachesTheClient) {
    openSession();
    ecu->faults.badChecksums = 1;
    const Exchange read = thread.isoSendCommand(hex("21 A0"));
    EXPECT_EQ(read.status, statusPositive);
    EXPECT_TRUE(traceHas("reply checksum wrong"));
    // The repeat got a good reply.
    EXPECT_EQ(std::count(line.sent().begin(), line.sent().end(), '\xA0'), 2);
    EXPECT_EQ(read.reply.substr(0, 2), hex("61 A0"));
}

// Five busy replies would normally cause repeats, but with `gFlashAbort` set, the first busy reply
// ends the call with status 2 after a single request.
TEST_F(MessageLayer, AbortTurnsARepeatIntoAFailure) {
    openSession();
    ecu->faults.busy = 5;
    thread.wide.gFlashAbort = true;
    EXPECT_EQ(thread.isoSendCommand(hex("21 A0")).status, 2);
    EXPECT_EQ(line.sent(), hex("02 21 A0 C3"));
}

// Service 0x55 draws a negative reply with code 0x31, which is not in the retry list, so it is
// returned at once as `statusNegative`.
TEST_F(MessageLayer, NegativeReplyOutsideTheRetryListIsFinal) {
    openSession();
    const Exchange read = thread.isoSendCommand(hex("21 55"));
    EXPECT_EQ(read.status, statusNegative);
    EXPECT_EQ(ResponseCode(read.reply), 0x31);
}

// Replies of every format byte, fed through a scripted port.
class ReplyFormats : public EngineTest {};

// Each case holds a reply without its checksum, the data expected after unpacking, and the
// response code. Positive replies give the negated service id, for example -0xC1. A two-byte 7F
// reply gives 1.
TEST_F(ReplyFormats, UnpacksEveryFormatByte) {
    struct Case {
        const char* reply; // without checksum
        const char* data;
        int code;
    };
    const Case cases[] = {
        {"83 F1 11 C1 EF 8F", "C1 EF 8F", -0xC1},
        {"03 7F 21 31", "7F 21 31", 0x31},
        {"02 7F 31", "7F 31", 1},
        {"00 03 61 01 02", "61 01 02", -0x61},
        {"C3 F1 11 61 01 02", "61 01 02", -0x61},
        {"80 F1 11 02 5A 80", "5A 80", -0x5A},
    };
    serial.ports[1] = {};
    start();
    thread.openCommPort();
    for (const auto& c : cases) {
        const Bytes reply = hex(c.reply);
        // The checksum is summed in an `unsigned` and only its low byte is appended, for example
        // 0x83 + 0xF1 + 0x11 + 0xC1 + 0xEF + 0x8F = 0x3C4, sending 0xC4.
        unsigned sum = 0;
        for (char b : reply)
            sum += static_cast<uint8_t>(b);
        // Every write is answered by its own echo, then by the reply with checksum and one
        // trailing 0xAA byte. The trailing byte tests that reading stops at the frame's end.
        serial.onWrite = [&](const Bytes& out) {
            serial.arrive(out, 1);
            serial.arrive(reply + static_cast<char>(sum & 0xFF) + hex("AA"), 20);
        };
        const Exchange read = thread.isoSendCommand(hex("21 01"));
        // A negative code value marks a positive reply, and any other value a negative one.
        EXPECT_EQ(read.status, c.code < 0 ? statusPositive : statusNegative) << c.reply;
        EXPECT_EQ(read.reply, hex(c.data)) << c.reply;
        EXPECT_EQ(ResponseCode(read.reply), c.code) << c.reply;
        // What follows a reply stays for the next read.
        EXPECT_EQ(thread.rx.inPkt, hex("AA")) << c.reply;
    }
}

} // namespace
} // namespace eculink::test
