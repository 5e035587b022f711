// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine_fixture.h"
#include "kline_frame.h"

namespace eculink::test {
namespace {

// A frame's bytes with its checksum appended.
Bytes withSum(const char* text) {
    const Bytes bytes = hex(text);
    // The checksum byte is computed over the frame's bytes and appended as a single char.
    return bytes + static_cast<char>(Checksum(bytes));
}

// `ExpectedLength` returns 0 while the header is too short to tell. For "00 81", 0x81 = 129 data
// bytes plus format, length and checksum give 132. For "80 F1 11 05", 5 data bytes plus three
// header bytes, the length byte and the checksum give 10.
TEST(KLineFrame, LengthFromTheFormatByte) {
    struct Case {
        const char* head;
        std::size_t length;
    };
    const Case cases[] = {
        {"02", 4},       // length in the format byte, no addresses
        {"81 11 F1", 5}, // addresses and one data byte
        {"00", 0},       // separate length byte still missing
        {"00 81", 132},  // TransferData of 128 bytes
        {"80 F1 11", 0}, // addresses, then the length byte
        {"80 F1 11 05", 10},
        {"C3 F1 11", 7}, // functional address bits count as addressed
        {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExpectedLength(hex(c.head)), c.length) << c.head;
}

// `ParseFrame` yields nothing on a checksum error, on a frame one byte short, or on one extra
// trailing byte. Only addressed formats set `target`, taken from the byte after the format byte
// (0x7A or 0xF1 here).
TEST(KLineFrame, UnpacksOnlyWellFormedFrames) {
    struct Case {
        const char* name;
        Bytes frame;
        bool good;
        const char* data;
        int target; // -1: no address bytes
    };
    const Case cases[] = {
        {"start", hex("81 7A F1 81 6D"), true, "81", 0x7A},
        {"plain", hex("02 21 A0 C3"), true, "21 A0", -1},
        {"checksum error", hex("81 7A F1 81 6E"), false, "", -1},
        {"short frame", hex("02 21 A0"), false, "", -1},
        {"too long", hex("02 21 A0 C3 00"), false, "", -1},
        {"length byte", withSum("00 03 61 01 02"), true, "61 01 02", -1},
        {"addressed length byte", withSum("80 F1 11 02 5A 80"), true, "5A 80", 0xF1},
        {"negative reply", withSum("83 F1 11 7F 21 31"), true, "7F 21 31", 0xF1},
    };
    for (const auto& c : cases) {
        const auto frame = ParseFrame(c.frame);
        ASSERT_EQ(frame.has_value(), c.good) << c.name;
        if (!frame)
            continue;
        EXPECT_EQ(frame->data, hex(c.data)) << c.name;
        // A missing target is mapped to -1 so that it can be compared with the case table.
        EXPECT_EQ(frame->target ? int{*frame->target} : -1, c.target) << c.name;
    }
}

// The request for 0x81 gets the 0x7A address header, while "21 A0" to 0x11 goes out unaddressed.
// 64 data bytes need the length byte (00 40). A two-byte TransferData also uses the length-byte
// form. A 100-byte reply is built as 80 F1 11 64.
TEST(KLineFrame, BuildsRequestsAndReplies) {
    struct Case {
        const char* name;
        Bytes built;
        Bytes expected;
    };
    const Case cases[] = {
        {"start", BuildRequest(hex("81"), 0x7A), hex("81 7A F1 81 6D")},
        {"keep-alive", BuildRequest(hex("21 A0"), 0x11), hex("02 21 A0 C3")},
        {"63 bytes", BuildRequest(Bytes(63, '\x01'), 0x11),
         hex("3F") + Bytes(63, '\x01') + hex("7E")},
        {"64 bytes", BuildRequest(Bytes(64, '\x01'), 0x11).substr(0, 2), hex("00 40")},
        {"short transfer", BuildRequest(hex("36 11"), 0x11), withSum("00 02 36 11")},
        {"reply", BuildFrame(0xF1, 0x11, hex("C1 EF 8F")), hex("83 F1 11 C1 EF 8F C4")},
        {"long reply", BuildFrame(0xF1, 0x11, Bytes(100, '\x01')).substr(0, 4), hex("80 F1 11 64")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.built, c.expected) << c.name;
    // Whatever is built unpacks to what went in.
    const Bytes data = hex("61 A0") + Bytes(70, '\x33');
    EXPECT_EQ(ParseFrame(BuildFrame(0xF1, 0x11, data))->data, data);
    EXPECT_EQ(ParseFrame(BuildRequest(data, 0x11))->data, data);
}

TEST(KLineFrame, EchoAndResponseCodes) {
    // A matching echo gives no collision, and bytes after the echoed frame are ignored. Otherwise
    // the result is the index of the first differing byte, and a short echo counts as a mismatch
    // at its end (index 2).
    EXPECT_FALSE(EchoCollision(hex("02 21 A0 C3"), hex("02 21 A0 C3 83")));
    EXPECT_EQ(EchoCollision(hex("02 21 A0 C3"), hex("02 21 B0 C3")), 2u);
    EXPECT_EQ(EchoCollision(hex("02 21 A0 C3"), hex("02 21")), 2u);

    struct Case {
        const char* reply;
        int code;
        ExchangeStatus status;
    };
    // Codes in this list (0x21, 0x23, 0x78) mean the exchange is still working and should be
    // repeated or awaited. Any other negative code is final.
    const Bytes retry = hex("21 23 78");
    const Case cases[] = {
        {"61 A0", -0x61, statusPositive},  {"7F 21 31", 0x31, statusNegative},
        {"7F 21 21", 0x21, statusWorking}, {"7F 31 78", 0x78, statusWorking},
        {"7F 31", 1, statusNegative},      {"", 0, statusNegative},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ResponseCode(hex(c.reply)), c.code) << c.reply;
        EXPECT_EQ(StatusOfCode(ResponseCode(hex(c.reply)), retry), c.status) << c.reply;
    }
}

TEST(KLineFrame, ExchangeTellsRepliedAndPositive) {
    EXPECT_TRUE((Exchange{statusPositive, hex("61 A0"), false}).positive());
    EXPECT_FALSE((Exchange{statusNegative, hex("7F 21 31"), false}).positive());
    EXPECT_TRUE((Exchange{statusNegative, hex("7F 21 31"), false}).replied());
    // A reply carried with `statusNoEcho` does not count as replied, and neither does a working
    // status with no bytes. `byte(5)` past the end of a two-byte reply gives 0.
    EXPECT_FALSE((Exchange{statusNoEcho, hex("61 A0"), true}).replied());
    EXPECT_FALSE((Exchange{statusWorking, {}, false}).replied());
    EXPECT_EQ((Exchange{statusPositive, hex("C1 EF"), false}).byte(5), 0);
}

} // namespace
} // namespace eculink::test
