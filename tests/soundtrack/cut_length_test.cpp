// SPDX-License-Identifier: GPL-3.0-or-later

#include <climits>
#include <stdexcept>

#include <gtest/gtest.h>

#include "soundtrack/soundtrack.h"

TEST(CutLength, IsOneSecondMoreThanTheVideoInWholeSeconds)
{
    struct Case {
        int videotime;
        const char* expected;
    };
    const Case cases[] = {
        {10, "11"},
        {0, "1"},
        {59, "60"},
        {3599, "3600"},
        {86398, "86399"},  // a day less one second
        {86399, "86400"},  // a day: no wrap to zero at 24 hours
        {89999, "90000"},  // 25 hours
        {-1, "0"},
        {INT_MAX, "2147483648"},  // one second past INT_MAX, counted without overflow
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cutLength(c.videotime), c.expected) << c.videotime;
    }
}

TEST(CutLength, ANegativeLengthHasNone)
{
    for (const int videotime : {-2, -3600, INT_MIN}) {
        EXPECT_THROW(cutLength(videotime), std::runtime_error) << videotime;
    }
}
