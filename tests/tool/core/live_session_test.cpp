#include "live/live_session.h"

#include <gtest/gtest.h>

namespace tolvar {
namespace {

// What a trigger compares: numbers, flags as -1/0, formatted numbers; a text that is no
// number never meets a comparison.
TEST(LiveSession, ComparableValues) {
    const std::pair<ShownValue, std::optional<double>> cases[] = {
        {ShownValue(12.5), 12.5},
        {ShownValue(true), -1.0},
        {ShownValue(false), 0.0},
        {ShownValue(int64_t{-7}), -7.0},
        {ShownValue(std::string("1,250")), 1250.0},
        {ShownValue(std::string("-3.5")), -3.5},
        {ShownValue(std::string("FFTC")), std::nullopt},
        {ShownValue(std::string("12abc")), std::nullopt},
        {ShownValue(std::string("")), std::nullopt},
        {ShownValue(std::string("---")), std::nullopt},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(ComparableValue(value), expected) << ValueText(value);
}

TEST(LiveSession, Comparisons) {
    EXPECT_TRUE(MeetsComparison(3000, 0, 3000));
    EXPECT_FALSE(MeetsComparison(3000.5, 0, 3000));
    EXPECT_TRUE(MeetsComparison(3001, 1, 3000));
    EXPECT_FALSE(MeetsComparison(3000, 1, 3000));
    EXPECT_TRUE(MeetsComparison(-41, 2, -40));
    EXPECT_FALSE(MeetsComparison(-40, 2, -40));
    EXPECT_FALSE(MeetsComparison(1, 3, 0)) << "no such comparison";
}

} // namespace
} // namespace tolvar
