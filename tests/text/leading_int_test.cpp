#include "text/leading_int.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(ReadLeadingInt, FollowsAtoi) {
    EXPECT_EQ(text::ReadLeadingInt("50"), 50);
    EXPECT_EQ(text::ReadLeadingInt(" \t\n 42"), 42);
    EXPECT_EQ(text::ReadLeadingInt("+7"), 7);
    EXPECT_EQ(text::ReadLeadingInt("-20"), -20);
    EXPECT_EQ(text::ReadLeadingInt("12px"), 12);
    EXPECT_EQ(text::ReadLeadingInt("007"), 7);
    EXPECT_EQ(text::ReadLeadingInt(""), 0);
    EXPECT_EQ(text::ReadLeadingInt("px"), 0);
    EXPECT_EQ(text::ReadLeadingInt("- 5"), 0);
    EXPECT_EQ(text::ReadLeadingInt("--5"), 0);
    EXPECT_EQ(text::ReadLeadingInt("0x10"), 0);
    EXPECT_EQ(text::ReadLeadingInt("1 2"), 1);
}

TEST(ReadLeadingInt, SaturatesInsteadOfOverflowing) {
    EXPECT_EQ(text::ReadLeadingInt("2147483647"), INT_MAX);
    EXPECT_EQ(text::ReadLeadingInt("2147483648"), INT_MAX);
    EXPECT_EQ(text::ReadLeadingInt("99999999999999999999999"), INT_MAX);
    EXPECT_EQ(text::ReadLeadingInt("-2147483648"), INT_MIN);
    EXPECT_EQ(text::ReadLeadingInt("-2147483649"), INT_MIN);
    EXPECT_EQ(text::ReadLeadingInt("-99999999999999999999999"), INT_MIN);
}

TEST(ReadNumberPrefix, WhiteSpaceThenOneSign) {
    EXPECT_EQ(text::ReadNumberPrefix("12").length, 0u);
    EXPECT_EQ(text::ReadNumberPrefix(" \t\n\v\f\r-12").length, 7u);
    EXPECT_TRUE(text::ReadNumberPrefix(" -12").negative);
    EXPECT_FALSE(text::ReadNumberPrefix(" +12").negative);
    EXPECT_EQ(text::ReadNumberPrefix("+12").length, 1u);
    EXPECT_EQ(text::ReadNumberPrefix("--12").length, 1u);
    EXPECT_EQ(text::ReadNumberPrefix("- 12").length, 1u);
    EXPECT_EQ(text::ReadNumberPrefix("   ").length, 3u);
    EXPECT_FALSE(text::ReadNumberPrefix("").negative);
}

} // namespace
