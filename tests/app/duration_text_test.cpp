// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/duration_text.h"

#include <optional>

#include <gtest/gtest.h>

// The rows share one loop, and EXPECT_EQ lets it go on after a mismatch, so a single run reports
// every text that is read wrongly.
TEST(ReadDuration, ReadsTheTextByTheRule)
{
    // An empty optional in seconds means the text must be refused, which keeps a refusal apart
    // from a valid 0.
    struct Case {
        const char* text;
        std::optional<int> seconds;
    };
    // The range applies to the truncated value: 2147483647.9 becomes 2147483647 and passes. The
    // smallest int is written as -2147483647 - 1 because the literal 2147483648 does not fit an
    // int before the minus is applied.
    const Case cases[] = {
        // Whole numbers are taken unchanged, blanks around them ignored.
        {"10", 10},
        {"0", 0},
        {"-4", -4},
        {"+5", 5},
        {"007", 7},
        {" 7 ", 7},
        {"\t12\n", 12},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        // Real numbers are truncated toward zero.
        {"12.7", 12},
        {"-3.5", -3},
        {"-0.5", 0},
        {"1e3", 1000},
        {"2.5E1", 25},
        {"7.", 7},
        {".9", 0},
        {" 3.99 ", 3},
        {"2147483647.9", 2147483647},
        // Anything else is refused.
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"abc", std::nullopt},
        {"10a", std::nullopt},
        {"1 0", std::nullopt},
        {"inf", std::nullopt},
        {"-inf", std::nullopt},
        {"nan", std::nullopt},
        {"0x10", std::nullopt},
        {"1e", std::nullopt},
        {".", std::nullopt},
        {"1,5", std::nullopt},
        {"1e400", std::nullopt},
        // So is a number outside the 32-bit range.
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"1e10", std::nullopt},
        {"-2147483649.5", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(readDuration(QString::fromUtf8(c.text)), c.seconds)
            << "text: \"" << c.text << '"';
    }
}
