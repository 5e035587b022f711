#include "engine_fixture.h"
#include "kline_codec.h"

namespace ecusim {
namespace {

using eculink::test::hex;

TEST(KLineCodec, LengthFromTheFormatByte) {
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
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExpectedLength(hex(c.head)), c.length) << c.head;
}

TEST(KLineCodec, ParsesOnlyWellFormedMessages) {
    const auto start = ParseMessage(hex("81 7A F1 81 6D"));
    ASSERT_TRUE(start);
    EXPECT_EQ(*start->target, 0x7A);
    EXPECT_EQ(start->data, hex("81"));
    EXPECT_FALSE(ParseMessage(hex("81 7A F1 81 6E"))); // wrong checksum
    EXPECT_FALSE(ParseMessage(hex("02 21 A0")));       // incomplete
    const auto plain = ParseMessage(hex("02 21 A0 C3"));
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->target);
    EXPECT_EQ(plain->data, hex("21 A0"));
}

TEST(KLineCodec, BuildsAddressedReplies) {
    EXPECT_EQ(BuildMessage(0xF1, 0x11, hex("C1 EF 8F")), hex("83 F1 11 C1 EF 8F C4"));
    const eculink::Bytes long_ = BuildMessage(0xF1, 0x11, eculink::Bytes(100, '\x01'));
    EXPECT_EQ(long_.substr(0, 4), hex("80 F1 11 64"));
    EXPECT_EQ(long_.size(), 4u + 100u + 1u);
    EXPECT_EQ(BuildLegacyReply(0x10, hex("41 00")), hex("48 6B 10 41 00 04"));
}

} // namespace
} // namespace ecusim
