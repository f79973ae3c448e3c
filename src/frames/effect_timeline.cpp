// SPDX-License-Identifier: GPL-3.0-or-later

#include "frames/effect_timeline.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace {

// The blended frames before a change of picture, and as many after it.
constexpr long long kFramesEachSide = kCrossfadeFrames / 2;

// How much of the next picture the j-th blend shows: even steps from the frame before the blends
// (0) to the frame after them (1), so that each blend lies where its time puts it on the line
// between those two frames.
double blendAmount(long long j)
{
    return static_cast<double>(j + 1) / (kCrossfadeFrames + 1);
}

}  // namespace

EffectTimeline::EffectTimeline(std::vector<long long> runLengths, FrameEffects effects)
    : runLengths_(std::move(runLengths)), effects_(effects)
{
    const long long shortest = effects_.crossfade ? kCrossfadeFrames : 1;
    for (const long long length : runLengths_) {
        if (length < shortest) {
            throw std::invalid_argument("a run of " + std::to_string(length) +
                                        " frames is too short for the effects");
        }
        runStarts_.push_back(frameCount_);
        frameCount_ += length;
    }
}

PictureLook EffectTimeline::pictureAt(std::size_t run, long long indexInRun) const
{
    const long long last = runLengths_[run] - 1;
    if (!effects_.zoom || last == 0) {
        return {run, 1.0};
    }
    const long long i = std::clamp(indexInRun, 0LL, last);
    return {run, 1.0 + (kZoomEnd - 1.0) * static_cast<double>(i) / static_cast<double>(last)};
}

FrameLook EffectTimeline::look(long long k) const
{
    if (k < 0 || k >= frameCount_) {
        throw std::out_of_range("no frame " + std::to_string(k) + " in a video of " +
                                std::to_string(frameCount_) + " frames");
    }
    const auto after = std::upper_bound(runStarts_.begin(), runStarts_.end(), k);
    const auto run = static_cast<std::size_t>(after - runStarts_.begin() - 1);
    const long long index = k - runStarts_[run];
    FrameLook look{pictureAt(run, index), std::nullopt, 0.0};
    if (!effects_.crossfade) {
        return look;
    }
    // The change of picture nearest to k: the end of this run, or its start.
    const bool nearEnd =
        index >= runLengths_[run] - kFramesEachSide && run + 1 < runLengths_.size();
    const bool nearStart = index < kFramesEachSide && run > 0;
    if (nearEnd) {
        const long long j = index - (runLengths_[run] - kFramesEachSide);
        look.next = pictureAt(run + 1, 0);
        look.amount = blendAmount(j);
    } else if (nearStart) {
        const long long j = kFramesEachSide + index;
        look.next = look.picture;
        look.picture = pictureAt(run - 1, runLengths_[run - 1] - 1);
        look.amount = blendAmount(j);
    }
    return look;
}

bool EffectTimeline::startsPicture(long long k) const
{
    const FrameLook here = look(k);
    if (here.next) {
        return false;
    }
    if (k == 0) {
        return true;
    }
    const FrameLook before = look(k - 1);
    return before.next.has_value() || before.picture.run != here.picture.run;
}
