// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <random>
#include <stop_token>
#include <string>
#include <vector>

inline constexpr int fps = 25;

// One picture's unbroken run of frames. The frame list (one fitted-picture path per
// frame) is held as runs, so its size does not grow with the video's length.
struct FrameRun {
    std::string picture;
    long long frames = 0;
    // The words drawn over each of the run's frames as drawn (wordsLayerPath), kept apart from
    // its picture; empty when none are.
    std::string wordsLayer;
};
using FrameList = std::vector<FrameRun>;

// The generator behind the draws, seeded unpredictably when first used.
std::mt19937_64& scheduleGenerator();

// The most pictures a video of videotime seconds shows: one a second (with fewer seconds than
// pictures, secondsPerPicture shows the first videotime of them); none below 1 second.
std::size_t picturesShownAtMost(int videotime);

// new_num_list: seconds per shown picture. Above the picture count every picture gets
// one second and each of the rest goes to a picture drawn uniformly at random from rng
// (the counts are dealt in one draw per picture, with the same distribution); otherwise
// the first videotime pictures get one second each. Throws when there is no picture to
// give seconds to, and JobCancelled once stop is requested.
std::vector<int> secondsPerPicture(std::size_t pictureCount, int videotime, std::mt19937_64& rng,
                                   const std::stop_token& stop = {});

// The frame list: each shown picture's seconds turned into a run of seconds * fps frames.
FrameList makeFrameList(const std::vector<std::string>& picsList, const std::vector<int>& seconds,
                        int framesPerSecond);

long long frameCount(const FrameList& frames);
