/*
 * Checks how a length in whole seconds is shared among pictures and then turned into runs of
 * frames. Up to the picture count the shares are fixed, so they are compared exactly; above it the
 * spare seconds are drawn from the generator passed in, so mostly sums, minimums and spread are
 * checked. Each generator has a fixed seed, which gives the same draws run after run. The
 * makeFrameList test starts from written-out seconds and needs no draws.
 */
#include <algorithm>
#include <numeric>

#include <gtest/gtest.h>

#include "job/schedule.h"

namespace {

int total(const std::vector<int>& seconds)
{
    return std::accumulate(seconds.begin(), seconds.end(), 0);
}

}  // namespace

TEST(SecondsPerPicture, AtMostThePictureCountShowsTheFirstPicturesOneSecondEach)
{
    struct Case {
        std::size_t pictures;
        int videotime;
        std::vector<int> expected;
    };
    // Pictures beyond the duration get no entry, not a zero: 3 pictures in 2 s give {1, 1}. A zero
    // or negative duration gives an empty list, even without pictures.
    const Case cases[] = {
        {3, 3, {1, 1, 1}}, {3, 2, {1, 1}}, {3, 1, {1}}, {3, 0, {}},
        {3, -4, {}},       {0, 0, {}},     {0, -1, {}}, {1, 1, {1}},
    };
    std::mt19937_64 rng(1);
    for (const auto& c : cases) {
        EXPECT_EQ(secondsPerPicture(c.pictures, c.videotime, rng), c.expected)
            << c.pictures << " pictures, " << c.videotime << " s";
    }
}

TEST(SecondsPerPicture, AboveThePictureCountEveryPictureGetsASecondAndTheRestAreDrawn)
{
    struct Case {
        std::size_t pictures;
        int videotime;
    };
    const Case cases[] = {{3, 4}, {3, 5}, {4, 10}, {7, 600}};
    std::mt19937_64 rng(2);
    for (const auto& c : cases) {
        const auto seconds = secondsPerPicture(c.pictures, c.videotime, rng);
        // Stops the test on a wrong size: min_element of an empty list gives end(), which must not
        // be dereferenced below.
        ASSERT_EQ(seconds.size(), c.pictures);
        EXPECT_EQ(total(seconds), c.videotime);
        EXPECT_GE(*std::min_element(seconds.begin(), seconds.end()), 1);
    }
    EXPECT_EQ(secondsPerPicture(1, 40, rng), std::vector<int>{40});
}

TEST(SecondsPerPicture, DrawsAreUniformOverEveryPicture)
{
    // 3000 extra seconds over three pictures: about 1000 each (a standard deviation of 26);
    // a draw that missed the last picture or favoured the first would stand out.
    std::mt19937_64 rng(3);
    const auto seconds = secondsPerPicture(3, 3003, rng);
    for (const int s : seconds) {
        // Each picture has its one sure second plus about 1000 draws, so 1001; the bounds lie some
        // 120 away, over four standard deviations.
        EXPECT_GT(s, 880);
        EXPECT_LT(s, 1120);
    }
}

TEST(SecondsPerPicture, DifferentSeedsGiveDifferentSchedules)
{
    std::mt19937_64 first(11);
    std::mt19937_64 second(12);
    EXPECT_NE(secondsPerPicture(10, 100, first), secondsPerPicture(10, 100, second));
}

TEST(SecondsPerPicture, NoPictureForAPositiveDurationThrows)
{
    std::mt19937_64 rng(4);
    EXPECT_THROW(secondsPerPicture(0, 1, rng), std::runtime_error);
    EXPECT_THROW(secondsPerPicture(0, 7, rng), std::runtime_error);
}

TEST(FrameList, EachShownPictureIsOneRunOfItsSecondsTimesFps)
{
    const std::vector<std::string> pics = {"P", "Q", "R"};
    struct Case {
        std::vector<int> seconds;
        FrameList expected;
        long long frames;
    };
    // At 25 frames a second, 2 + 1 + 2 s make 125 frames. Two entries for three pictures leave R
    // without a run.
    const Case cases[] = {
        {{2, 1, 2}, {{"P", 50}, {"Q", 25}, {"R", 50}}, 125},
        {{1, 1, 1}, {{"P", 25}, {"Q", 25}, {"R", 25}}, 75},
        {{1, 1}, {{"P", 25}, {"Q", 25}}, 50},
        {{}, {}, 0},
    };
    for (const auto& c : cases) {
        const FrameList frames = makeFrameList(pics, c.seconds, fps);
        ASSERT_EQ(frames.size(), c.expected.size());
        for (std::size_t k = 0; k < frames.size(); ++k) {
            EXPECT_EQ(frames[k].picture, c.expected[k].picture);
            EXPECT_EQ(frames[k].frames, c.expected[k].frames);
        }
        EXPECT_EQ(frameCount(frames), c.frames);
    }
}
