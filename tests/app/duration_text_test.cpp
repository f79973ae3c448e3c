#include "app/duration_text.h"

#include <optional>

#include <gtest/gtest.h>

namespace {

struct DurationCase {
    const char* text;
    std::optional<int> seconds;
};

class ReadDuration : public testing::TestWithParam<DurationCase> {};

TEST_P(ReadDuration, ReadsTheTextByTheRule)
{
    const DurationCase& c = GetParam();
    EXPECT_EQ(readDuration(QString::fromUtf8(c.text)), c.seconds) << "text: \"" << c.text << '"';
}

INSTANTIATE_TEST_SUITE_P(WholeNumbers, ReadDuration,
                         testing::Values(DurationCase{"10", 10}, DurationCase{"0", 0},
                                         DurationCase{"-4", -4}, DurationCase{"+5", 5},
                                         DurationCase{"007", 7}, DurationCase{" 7 ", 7},
                                         DurationCase{"\t12\n", 12},
                                         DurationCase{"2147483647", 2147483647},
                                         DurationCase{"-2147483648", -2147483647 - 1}));

INSTANTIATE_TEST_SUITE_P(RealNumbersTruncatedTowardZero, ReadDuration,
                         testing::Values(DurationCase{"12.7", 12}, DurationCase{"-3.5", -3},
                                         DurationCase{"-0.5", 0}, DurationCase{"1e3", 1000},
                                         DurationCase{"2.5E1", 25}, DurationCase{"7.", 7},
                                         DurationCase{".9", 0}, DurationCase{" 3.99 ", 3},
                                         DurationCase{"2147483647.9", 2147483647}));

INSTANTIATE_TEST_SUITE_P(
    Refused, ReadDuration,
    testing::Values(DurationCase{"", std::nullopt}, DurationCase{"   ", std::nullopt},
                    DurationCase{"abc", std::nullopt}, DurationCase{"10a", std::nullopt},
                    DurationCase{"1 0", std::nullopt}, DurationCase{"inf", std::nullopt},
                    DurationCase{"-inf", std::nullopt}, DurationCase{"nan", std::nullopt},
                    DurationCase{"0x10", std::nullopt}, DurationCase{"1e", std::nullopt},
                    DurationCase{".", std::nullopt}, DurationCase{"1,5", std::nullopt},
                    DurationCase{"1e400", std::nullopt}));

INSTANTIATE_TEST_SUITE_P(OutsideTheIntRange, ReadDuration,
                         testing::Values(DurationCase{"2147483648", std::nullopt},
                                         DurationCase{"-2147483649", std::nullopt},
                                         DurationCase{"99999999999999999999", std::nullopt},
                                         DurationCase{"1e10", std::nullopt},
                                         DurationCase{"-2147483649.5", std::nullopt}));

}  // namespace
