// SPDX-License-Identifier: GPL-3.0-or-later

#include "video/encoding_progress.h"

#include <algorithm>

std::chrono::steady_clock::time_point steadyNow()
{
    return std::chrono::steady_clock::now();
}

EncodingProgress::EncodingProgress(StatusChannel& status, long long frameCount, ProgressClock clock)
    : status_(status), frameCount_(frameCount), clock_(std::move(clock)), lastWrite_(clock_())
{
}

void EncodingProgress::framesDone(long long k)
{
    if (frameCount_ <= 0 || k <= 0) {
        return;
    }
    const int percent = kFrom + static_cast<int>(kSpan * std::min(k, frameCount_) / frameCount_);
    if (percent == shown_) {
        return;
    }
    const auto now = clock_();
    if (now - lastWrite_ < kInterval) {
        return;
    }
    shown_ = percent;
    lastWrite_ = now;
    status_.setProg1(percent);
    status_.setLprog1(progressText(percent));
}
