// SPDX-License-Identifier: GPL-3.0-or-later
#include "ecu_enums.h"
#include "engine_procedures/base_timing.h"

#include <gtest/gtest.h>

#include <vector>

namespace tolvar {
namespace {

TEST(BaseTimingTest, TheModeIsOnWhileOpenSetAgainAfterALostLinkAndOffOnceOnLeaving) {
    std::vector<bool> modes;
    BaseTiming timing([&modes](bool on) { modes.push_back(on); });
    timing.Open();
    EXPECT_EQ(modes, std::vector<bool>{true});
    EXPECT_EQ(timing.View().modeKey, "BaseTimeInit");
    EXPECT_FALSE(timing.View().hasValue);

    timing.GotValue(10.5);
    EXPECT_EQ(timing.View().modeKey, "BaseTimeActive");
    EXPECT_EQ(timing.View().modeColour, BaseTimingColour::Green);
    EXPECT_EQ(timing.View().descriptionKey, "basetdescript");
    EXPECT_DOUBLE_EQ(timing.View().value, 10.5);

    // A repeated "connected" changes nothing; a link that starts again shows it is lost, and
    // once it is back the mode is asked for again (the server cleared it).
    timing.CommStatus(eculink::ecuCommOK);
    EXPECT_EQ(modes.size(), 1u);
    timing.CommStatus(eculink::ecuInitializing);
    EXPECT_EQ(timing.View().modeKey, "BaseTimeLost");
    EXPECT_EQ(timing.View().modeColour, BaseTimingColour::Red);
    EXPECT_EQ(timing.View().descriptionKey, "BaseTDescriptInactive");
    timing.GotValue(11);
    EXPECT_EQ(timing.View().modeKey, "BaseTimeLost") << "no value while the link is down";
    timing.CommStatus(eculink::ecuCommOK);
    EXPECT_EQ(modes, (std::vector<bool>{true, true}));
    EXPECT_EQ(timing.View().modeKey, "BaseTimeInit");

    timing.Close();
    timing.Close();
    EXPECT_EQ(modes, (std::vector<bool>{true, true, false})) << "off once, however it is left";
    timing.CommStatus(eculink::ecuCommOK);
    EXPECT_EQ(modes.size(), 3u);
}

} // namespace
} // namespace tolvar
