// SPDX-License-Identifier: GPL-3.0-or-later

#include "frames/schedule.h"

#include <cstdint>
#include <stdexcept>

#include "base/cancellation.h"

std::mt19937_64& scheduleGenerator()
{
    static std::mt19937_64 generator = [] {
        std::random_device entropy;
        std::seed_seq seed{entropy(), entropy(), entropy(), entropy()};
        return std::mt19937_64(seed);
    }();
    return generator;
}

std::size_t picturesShownAtMost(int videotime)
{
    return videotime > 0 ? static_cast<std::size_t>(videotime) : 0;
}

std::vector<int> secondsPerPicture(std::size_t pictureCount, int videotime, std::mt19937_64& rng,
                                   const std::stop_token& stop)
{
    if (videotime <= 0) {
        return {};
    }
    if (static_cast<std::size_t>(videotime) <= pictureCount) {
        return std::vector<int>(static_cast<std::size_t>(videotime), 1);
    }
    if (pictureCount == 0) {
        throw std::runtime_error("there is no fitted picture to show for the " +
                                 std::to_string(videotime) + " seconds of the video");
    }
    // The extra seconds, dealt as one uniform draw each would deal them, in one binomial draw
    // per picture: of the extra seconds still to deal, each lands on this picture with the
    // chance 1 / (pictures from this one on). Time and memory do not grow with the duration.
    // The draws are of 64-bit integers: libstdc++'s binomial distribution of int overflows
    // inside for counts near 2^30 and then never returns.
    std::vector<int> seconds(pictureCount, 1);
    std::int64_t remaining = std::int64_t{videotime} - static_cast<std::int64_t>(pictureCount);
    for (std::size_t k = 0; k + 1 < pictureCount && remaining > 0; ++k) {
        throwIfStopped(stop);
        std::binomial_distribution<std::int64_t> draw(remaining,
                                                      1.0 / static_cast<double>(pictureCount - k));
        const std::int64_t extra = draw(rng);
        seconds[k] += static_cast<int>(extra);
        remaining -= extra;
    }
    seconds.back() += static_cast<int>(remaining);
    return seconds;
}

FrameList makeFrameList(const std::vector<std::string>& picsList, const std::vector<int>& seconds,
                        int framesPerSecond)
{
    FrameList frames;
    frames.reserve(seconds.size());
    for (std::size_t k = 0; k < seconds.size(); ++k) {
        frames.push_back({picsList.at(k), static_cast<long long>(seconds[k]) * framesPerSecond});
    }
    return frames;
}

long long frameCount(const FrameList& frames)
{
    long long count = 0;
    for (const FrameRun& run : frames) {
        count += run.frames;
    }
    return count;
}
