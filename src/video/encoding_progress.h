// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <chrono>
#include <functional>

#include "base/status_channel.h"

// The moment now; the product's is the steady clock, tests bring their own.
using ProgressClock = std::function<std::chrono::steady_clock::time_point()>;
std::chrono::steady_clock::time_point steadyNow();

// The time the encoding has left after k of frameCount frames took elapsed, the frames to come
// taken to cost what those done cost on average: elapsed (frameCount - k) / k, in whole
// seconds, rounded to the nearest.
long long encodingTimeLeft(std::chrono::steady_clock::duration elapsed, long long k,
                           long long frameCount);

// Moves the bar and its text from 70 towards 100 while the frames are encoded: after k of
// frameCount frames the value is 70 + 29 k / frameCount in whole percent (99 at the last frame;
// the job's end writes 100). A value is written, bar first and then its text, only when its
// whole percent differs from the one shown and at least 200 ms have passed since the last
// write (or since the start), so a window is not flooded. From kTimeLeftAfter into the encoding
// on (before then the first frames, which the encoder takes in before it writes any, make it
// look faster than it is), it also writes the time left (encodingTimeLeft), at most every
// kTimeLeftInterval.
class EncodingProgress {
public:
    EncodingProgress(StatusChannel& status, long long frameCount, ProgressClock clock = steadyNow);

    // k frames (from 1 to frameCount) are encoded.
    void framesDone(long long k);

    static constexpr int kFrom = 70;
    static constexpr int kSpan = 29;
    static constexpr std::chrono::milliseconds kInterval{200};
    static constexpr std::chrono::seconds kTimeLeftAfter{5};
    static constexpr std::chrono::seconds kTimeLeftInterval{1};

private:
    StatusChannel& status_;
    long long frameCount_;
    ProgressClock clock_;
    int shown_ = kFrom;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point lastWrite_;
    std::chrono::steady_clock::time_point lastTimeLeft_;
};
