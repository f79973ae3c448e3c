// SPDX-License-Identifier: GPL-3.0-or-later

#include "video/encoding_progress.h"

#include <algorithm>
#include <cmath>

// Turns counts of encoded frames into a percentage and an estimate of the time left, each written
// to the status at its own limited rate.
std::chrono::steady_clock::time_point steadyNow()
{
    return std::chrono::steady_clock::now();
}

long long encodingTimeLeft(std::chrono::steady_clock::duration elapsed, long long k,
                           long long frameCount)
{
    // Counting at least one frame as done avoids a division by zero. For example, 100 of 300
    // frames in 10 s leave 10 * 200 / 100 = 20 s.
    const long long done = std::clamp(k, 1LL, std::max(frameCount, 1LL));
    const double seconds = std::chrono::duration<double>(elapsed).count();
    return std::llround(seconds * static_cast<double>(frameCount - done) /
                        static_cast<double>(done));
}

// Members are initialized in the order the class declares them: clock_ must stay before start_,
// and start_ before the two times copied from it.
EncodingProgress::EncodingProgress(StatusChannel& status, long long frameCount, ProgressClock clock)
    : status_(status),
      frameCount_(frameCount),
      clock_(std::move(clock)),
      start_(clock_()),
      lastWrite_(start_),
      lastTimeLeft_(start_)
{
}

void EncodingProgress::framesDone(long long k)
{
    if (frameCount_ <= 0 || k <= 0) {
        return;
    }
    const auto now = clock_();
    // Multiplying before the integer division keeps the steps: frame 100 of 300 gives 70 + 2900 /
    // 300 = 79.
    const int percent = kFrom + static_cast<int>(kSpan * std::min(k, frameCount_) / frameCount_);
    // A change that comes too early leaves shown_ as it was, so a later call can still write it.
    if (percent != shown_ && now - lastWrite_ >= kInterval) {
        shown_ = percent;
        lastWrite_ = now;
        status_.setProg1(percent);
        status_.setLprog1(progressText(percent));
    }
    if (now - start_ >= kTimeLeftAfter && now - lastTimeLeft_ >= kTimeLeftInterval) {
        lastTimeLeft_ = now;
        status_.setTimeLeft(encodingTimeLeft(now - start_, k, frameCount_));
    }
}
