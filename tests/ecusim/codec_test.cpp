// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine_fixture.h"
#include "kline_codec.h"

namespace ecusim {
namespace {

using eculink::test::hex;

TEST(KLineCodec, BuildsLegacyReplies) {
    // A lone byte is rejected as a request head, while the full three-byte head is accepted.
    EXPECT_EQ(BuildLegacyReply(0x10, hex("41 00")), hex("48 6B 10 41 00 04"));
    EXPECT_TRUE(IsLegacyRequestHead(hex("68 6A F1")));
    EXPECT_FALSE(IsLegacyRequestHead(hex("68")));
}

} // namespace
} // namespace ecusim
