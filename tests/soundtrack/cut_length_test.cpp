#include <climits>
#include <stdexcept>

#include <gtest/gtest.h>

#include "soundtrack/soundtrack.h"

TEST(CutLength, IsOneSecondMoreThanTheVideoAsAUtcTimeOfDay)
{
    struct Case {
        int videotime;
        const char* expected;
    };
    const Case cases[] = {
        {10, "00:00:11"},      {0, "00:00:01"},     {59, "00:01:00"},    {3599, "01:00:00"},
        {86398, "23:59:59"},   {86399, "00:00:00"}, {89999, "01:00:00"}, {-1, "00:00:00"},
        {INT_MAX, "03:14:08"},  // one second past INT_MAX, counted without overflow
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
