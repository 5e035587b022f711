// SPDX-License-Identifier: GPL-3.0-or-later
#include "kokusan_controller.h"
#include "link_fixture.h"

namespace eculink::test {
namespace {

// A tester session with one controller: woken, StartCommunication answered.
class Session : public LinkTest {
protected:
    Session(ecuDevices dev, ecusim::ControllerState state = ecusim::ControllerState::Normal)
        : LinkTest(dev, state) {}
    // The order matters: the port is opened, fast init wakes the controller, and the watchdog is
    // switched off. Only then must StartCommunication report status 1.
    void SetUp() override {
        startWithOpenPort();
        thread.doFastInit();
        // No family loop runs here: the watchdog would restart the link between two asks.
        thread.tmrWatchDog->setEnabled(false);
        ASSERT_EQ(thread.isoSendCommand(families.kwp.StartCommunication).status, 1);
    }
    // Turns hex text into a request and returns only the reply data, dropping the status.
    Bytes ask(const std::string& request) { return thread.isoSendCommand(hex(request)).reply; }
    // Joins the two bytes at at and at+1 into one number. For example, 0x0B 0xB8 gives 3000 when
    // big-endian and 47115 when little-endian.
    int value(const Bytes& frame, std::size_t at, bool bigEndian) const {
        const auto b0 = static_cast<uint8_t>(frame[at]);
        const auto b1 = static_cast<uint8_t>(frame[at + 1]);
        return bigEndian ? b0 * 256 + b1 : b1 * 256 + b0;
    }
};

// Gives one model's requests and the shape of each reply: the identification request and its
// length, the keep-alive and live-value requests, the byte order of the live values, and the
// requests that read and clear codes.
struct WeberCase {
    ecuDevices device;
    const char* identification;
    std::size_t identLength;
    const char* keepAlive;
    const char* frame1;
    bool bigEndian;
    const char* readCodes;
    const char* clear;
};

class WeberReplies : public Session, public ::testing::WithParamInterface<WeberCase> {
protected:
    WeberReplies() : Session(GetParam().device) {}
};

TEST_P(WeberReplies, AnswerAsTheModelDoes) {
    const auto& c = GetParam();
    EXPECT_EQ(ask(c.identification).size(), c.identLength);
    const Bytes keepAlive = ask(c.keepAlive);
    // 0x61 is the positive reply to 0x21, the request id plus 0x40.
    EXPECT_EQ(static_cast<uint8_t>(keepAlive[0]), 0x61);
    EXPECT_LT(keepAlive.size(), 20u);

    // substr(2) drops the reply id and the record byte, so the first live value starts at offset
    // 0.
    const Bytes frame = ask(c.frame1).substr(2);
    const int rpm = value(frame, 0, c.bigEndian);
    EXPECT_GT(rpm, 1000);
    EXPECT_LT(rpm, 5000);
    // Lets 1.5 s pass on the test clock so that the second live frame differs from the first.
    clock.runForMs(1500);
    EXPECT_NE(ask(c.frame1).substr(2), frame) << "live values move";

    const Bytes codes = ask(c.readCodes);
    // The reply holds two header bytes and three bytes per code; codes[1] is the count, here 2.
    EXPECT_EQ(codes.size(), 2u + 2u * 3u);
    EXPECT_EQ(static_cast<uint8_t>(codes[1]), 2);
    // 0x54 is the positive reply to clear (0x14).
    EXPECT_EQ(static_cast<uint8_t>(ask(c.clear)[0]), 0x54);
    // After clearing, the reply keeps the same id byte and carries a count of zero.
    EXPECT_EQ(ask(c.readCodes), Bytes(codes.substr(0, 1)) + '\0');
    // The next throttle blip sets the throttle-sensor code again (the link kept alive).
    for (int s = 0; s < 25 && ask(c.readCodes).size() == 2u; ++s) {
        clock.runForMs(1000);
        ask(c.keepAlive);
    }
    const Bytes again = ask(c.readCodes);
    ASSERT_EQ(again.size(), 2u + 3u) << "one code after the blip";
    // Only the first two bytes of the code are compared, so its status byte may differ from the
    // one it had first.
    EXPECT_EQ(again.substr(2, 2), codes.substr(2, 2)) << "the throttle-sensor code";

    // These requests are echoed with 0x70 in place of 0x30 and the rest unchanged.
    EXPECT_EQ(ask("30 81 00 14"), hex("70 81 00 14"));
    EXPECT_EQ(ask("30 81 11 00"), hex("70 81 11 00"));
    // Reading 0x10 bytes at 00 03 00 returns exactly the 16 ASCII characters after 0x63.
    EXPECT_EQ(ask("23 00 03 00 10"), hex("63") + "TOLVAR-SIM-CAL01");
}

// Only the ecuDelphi case uses different requests for keep-alive and live frame, and its read and
// clear requests differ in length from the others.
INSTANTIATE_TEST_SUITE_P(
    Models, WeberReplies,
    ::testing::Values(
        WeberCase{ecuWeber7A, "21 80", 26, "21 A0", "21 A0", false, "17 FF 00", "14 FF 00"},
        WeberCase{ecuWeber11, "1A 80", 63, "21 A0", "21 A0", true, "17 FF 00", "14 FF 00"},
        WeberCase{ecuWeberM7, "21 80", 111, "21 01", "21 01", false, "18 00 FF 00", "14 FF 00"},
        WeberCase{ecuDelphi, "21 04", 4, "21 A0", "21 01", true, "18 00 00 00", "14 00 00"}));

class WeberM7Identification : public Session {
protected:
    WeberM7Identification() : Session(ecuWeberM7) {}
};

TEST_F(WeberM7Identification, CarriesHardwareAndCalibrationWhereTheParsersLook) {
    const Bytes id = ask("21 80");
    ASSERT_EQ(id.size(), 111u) << HexDump(id);
    // In the 111-byte identification, the hardware text sits at offset 57 and the calibration text
    // at offset 79, 11 bytes each.
    EXPECT_EQ(id.substr(57, 11), "M74-7000123") << id;
    EXPECT_EQ(id.substr(79, 11), "CAL-M7-0042");
}

class WeberBootMode : public Session {
protected:
    WeberBootMode() : Session(ecuWeber11, ecusim::ControllerState::Boot) {}
};

TEST_F(WeberBootMode, AnswersOnlyItsShortIdentification) {
    // In Boot state the live-value request gets the negative reply 7F 21 11, while the short 1A 80
    // identification of 4 bytes is still answered.
    EXPECT_EQ(ask("21 A0"), hex("7F 21 11"));
    EXPECT_EQ(ask("1A 80").size(), 4u);
}

class ForeignController : public Session {
protected:
    ForeignController() : Session(ecuWeber11, ecusim::ControllerState::Foreign) {}
};

TEST_F(ForeignController, AnotherFamilyAnswersOnTheSameAddress) {
    // The Weber 11's own identification is refused, while 21 80 gets the 111-byte reply that the
    // M7 model also gives.
    EXPECT_EQ(ask("1A 80"), hex("7F 1A 11"));
    EXPECT_EQ(ask("21 80").size(), 111u);
}

// Requests a careless or hostile tester may send: each is refused, none ends the simulator
// or draws an answer longer than a frame can carry.
struct RefusedCase {
    ecuDevices device;
    std::vector<const char*> before;
    const char* request;
    const char* refusal;
};

class RefusedRequests : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedRequests, AreAnsweredNegatively) {
    const auto& c = GetParam();
    // Builds a bare controller with no link or timing. The "before" requests are answered and
    // their answers ignored, so only the state they leave behind counts.
    auto controller = ecusim::MakeController(c.device);
    for (const char* request : c.before)
        controller->answer(hex(request), 0);
    const auto answers = controller->answer(hex(c.request), 0);
    // A refusal must come back as exactly one frame.
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers.front().data, hex(c.refusal));
}

// Each refusal has the form 7F, the refused service, a code. Reads whose length byte is FF are
// refused with 31, and a second 27 81 after a session change is refused with 33.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedRequests,
    ::testing::Values(RefusedCase{ecuWeber11, {"81", "10 85"}, "27 81", "7F 27 33"},
                      RefusedCase{ecuWeberM7, {"81", "10 85"}, "27 81 00", "7F 27 33"},
                      RefusedCase{ecuWeberM7, {"81"}, "23 00 00 00 FF", "7F 23 31"},
                      RefusedCase{ecuKokusan, {"81"}, "23 00 80 00 FF", "7F 23 31"}));

class KokusanReplies : public Session {
protected:
    KokusanReplies() : Session(ecuKokusan) {}
};

TEST_F(KokusanReplies, IdentificationTablesCodesAndTests) {
    // The 1A 8x identifications come back as 5A 8x followed by the ASCII text.
    EXPECT_EQ(ask("1A 83"), hex("5A 83") + "K71234567");
    EXPECT_EQ(ask("1A 81"), hex("5A 81") + "EC8-2011-SDI");
    EXPECT_EQ(ask("1A 85"), hex("5A 85") + "-KX");
    EXPECT_LT(ask("21 03").size(), 16u);
    const Bytes table0 = ask("21 00");
    // Table 0 carries ten data bytes after the two header bytes, and its first value is read
    // big-endian.
    EXPECT_EQ(table0.size(), 2u + 10u);
    EXPECT_GT(value(table0.substr(2), 0, true), 1000);
    const Bytes codes = ask("18 00");
    // 58 with count 02, then two codes of three bytes each: 00 13 43 and 00 21 05.
    EXPECT_EQ(codes, hex("58 02 00 13 43 00 21 05"));
    EXPECT_EQ(ask("14"), hex("54"));
    // After clear (54), a read shows count 00.
    EXPECT_EQ(ask("18 00"), hex("58 00"));
    EXPECT_EQ(ask("30 90 00 14"), hex("70 90 00 14"));
}

class ErasedKokusan : public Session {
protected:
    ErasedKokusan() : Session(ecuKokusan, ecusim::ControllerState::Erased) {}
};

TEST_F(ErasedKokusan, HasNoProgramToAnswerWith) {
    // In Erased state, identification and table reads are both refused with 11.
    EXPECT_EQ(ask("1A 83"), hex("7F 1A 11"));
    EXPECT_EQ(ask("21 03"), hex("7F 21 11"));
}

} // namespace
} // namespace eculink::test
