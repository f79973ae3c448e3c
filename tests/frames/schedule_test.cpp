// SPDX-License-Identifier: GPL-3.0-or-later

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <map>
#include <memory>
#include <numeric>
#include <thread>

#include <gtest/gtest.h>

#include "base/cancellation.h"
#include "frames/schedule.h"

namespace {

long long total(const std::vector<int>& seconds)
{
    return std::accumulate(seconds.begin(), seconds.end(), 0LL);
}

}  // namespace

TEST(SecondsPerPicture, AtMostThePictureCountShowsTheFirstPicturesOneSecondEach)
{
    struct Case {
        std::size_t pictures;
        int videotime;
        std::vector<int> expected;
    };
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
        EXPECT_GT(s, 880);
        EXPECT_LT(s, 1120);
    }
}

// Every count of the four extra seconds of a 7 s video over three pictures comes as often
// as four uniform draws, one by one, would give it: 4! / (a! b! c!) / 3^4. A binomial draw
// with the wrong chance, or the remainder given to the wrong picture, shifts some count by
// far more than the allowance of five standard deviations.
TEST(SecondsPerPicture, TheCountsAreThoseOfOneUniformDrawPerExtraSecond)
{
    constexpr int kSchedules = 30000;
    std::map<std::vector<int>, int> seen;
    std::mt19937_64 rng(5);
    for (int i = 0; i < kSchedules; ++i) {
        ++seen[secondsPerPicture(3, 7, rng)];
    }
    const auto factorial = [](int n) { return n <= 1 ? 1 : n == 2 ? 2 : n == 3 ? 6 : 24; };
    int outcomes = 0;
    for (int a = 0; a <= 4; ++a) {
        for (int b = 0; a + b <= 4; ++b) {
            const int c = 4 - a - b;
            const double p = factorial(4) / double(factorial(a) * factorial(b) * factorial(c)) / 81;
            const double expected = p * kSchedules;
            const std::vector<int> schedule = {1 + a, 1 + b, 1 + c};
            EXPECT_NEAR(seen[schedule], expected, 5 * std::sqrt(expected * (1 - p)))
                << a << " " << b << " " << c;
            ++outcomes;
        }
    }
    EXPECT_EQ(outcomes, 15);
    EXPECT_EQ(seen.size(), 15u);  // no other schedule
}

// The draws come from the generator given, and from no other: the same state gives the
// same schedule, the generator is advanced, and the job's own generator is left alone.
TEST(SecondsPerPicture, TheScheduleComesFromTheGeneratorGiven)
{
    const std::mt19937_64 jobGenerator = scheduleGenerator();
    std::mt19937_64 first(11);
    std::mt19937_64 again(11);
    const auto schedule = secondsPerPicture(10, 100, first);
    EXPECT_EQ(secondsPerPicture(10, 100, again), schedule);
    EXPECT_NE(first, std::mt19937_64(11));
    EXPECT_EQ(first, again);
    std::mt19937_64 other(12);
    EXPECT_NE(secondsPerPicture(10, 100, other), schedule);
    EXPECT_EQ(scheduleGenerator(), jobGenerator);
}

// The longest duration the field accepts: made in one draw per picture, not one per second.
TEST(SecondsPerPicture, TheLongestDurationIsDealtExactly)
{
    std::mt19937_64 rng(6);
    for (const std::size_t pictures : {std::size_t{1}, std::size_t{2}, std::size_t{10}}) {
        const auto seconds = secondsPerPicture(pictures, INT_MAX, rng);
        ASSERT_EQ(seconds.size(), pictures);
        EXPECT_EQ(total(seconds), INT_MAX);
        EXPECT_GE(*std::min_element(seconds.begin(), seconds.end()), 1);
        // Each share is near INT_MAX / pictures (standard deviation under 15000 for 10).
        for (const int s : seconds) {
            EXPECT_NEAR(s, double(INT_MAX) / double(pictures), 1e6) << pictures;
        }
    }
    EXPECT_EQ(frameCount(makeFrameList(std::vector<std::string>(10, "p"),
                                       secondsPerPicture(10, INT_MAX, rng), fps)),
              25LL * INT_MAX);
}

// Durations whose extra seconds come near 2^26, 2^30 and 2^31 - 1, where a binomial draw of
// int overflows inside libstdc++ and never returns (2 pictures, 2^30 + 2 seconds): each
// schedule is made at once and adds up exactly.
TEST(SecondsPerPicture, DurationsNearPowersOfTwoAreDealtAtOnceAndExactly)
{
    struct Schedule {
        std::size_t pictures;
        long long duration;
        std::vector<int> seconds;
        std::chrono::steady_clock::duration took;
    };
    std::vector<Schedule> schedules;
    for (const std::size_t pictures : {std::size_t{2}, std::size_t{10}}) {
        for (const long long power : {1LL << 26, 1LL << 30, 1LL << 31}) {
            for (const long long offset : {-1LL, 0LL, 1LL, 2LL, 3LL, 10LL, 11LL}) {
                schedules.push_back(
                    {pictures, std::min<long long>(power + offset, INT_MAX), {}, {}});
            }
        }
    }
    // A draw that never returns cannot be stopped: the drawing runs on a thread of its own,
    // and the test program ends, failing, when it has not finished in 10 s.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    std::thread([&schedules, done] {
        std::mt19937_64 rng(7);
        for (Schedule& schedule : schedules) {
            const auto started = std::chrono::steady_clock::now();
            schedule.seconds =
                secondsPerPicture(schedule.pictures, static_cast<int>(schedule.duration), rng);
            schedule.took = std::chrono::steady_clock::now() - started;
        }
        done->set_value();
    }).detach();
    if (finished.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        std::fputs("the schedules were not made in 10 s: a draw hangs\n", stderr);
        std::_Exit(1);
    }

    for (const Schedule& schedule : schedules) {
        SCOPED_TRACE(std::to_string(schedule.pictures) + " pictures, " +
                     std::to_string(schedule.duration) + " s");
        EXPECT_LT(schedule.took, std::chrono::milliseconds(100));
        ASSERT_EQ(schedule.seconds.size(), schedule.pictures);
        EXPECT_EQ(total(schedule.seconds), schedule.duration);
        EXPECT_GE(*std::min_element(schedule.seconds.begin(), schedule.seconds.end()), 1);
        for (const int s : schedule.seconds) {
            EXPECT_NEAR(s, double(schedule.duration) / double(schedule.pictures), 1e6);
        }
    }
}

TEST(SecondsPerPicture, AStopRequestEndsTheDrawing)
{
    std::mt19937_64 rng(8);
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(secondsPerPicture(10, 1 << 30, rng, stop.get_token()), JobCancelled);
    // No draw is needed for one picture, or for no more seconds than pictures.
    EXPECT_EQ(secondsPerPicture(1, 40, rng, stop.get_token()), std::vector<int>{40});
    EXPECT_EQ(secondsPerPicture(3, 2, rng, stop.get_token()), (std::vector<int>{1, 1}));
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

// The pictures the fitting is asked for are those the schedule shows: with pictureCount
// pictures, the first min(pictureCount, picturesShownAtMost) of them.
TEST(PicturesShownAtMost, AreThoseTheScheduleShows)
{
    std::mt19937_64 rng(7);
    EXPECT_EQ(picturesShownAtMost(INT_MAX), static_cast<std::size_t>(INT_MAX));
    for (const int videotime : {-3, 0, 1, 2, 5, 9, 10, 11, 60}) {
        for (const std::size_t pictures : {std::size_t{1}, std::size_t{5}, std::size_t{10}}) {
            EXPECT_EQ(secondsPerPicture(pictures, videotime, rng).size(),
                      std::min(pictures, picturesShownAtMost(videotime)))
                << pictures << " pictures, " << videotime << " s";
        }
    }
}
