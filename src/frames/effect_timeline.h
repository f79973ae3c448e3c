// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "frames/frame_effects.h"

// Frames blended at each change of picture: half a second at 25 frames per second, half of
// them on each side of the change.
inline constexpr long long kCrossfadeFrames = 12;
// The scale a zooming picture reaches at the last frame of its run; every picture ends there,
// however long its run.
inline constexpr double kZoomEnd = 1.08;

// One picture as a frame shows it: the picture of run `run`, scaled by `scale` about the
// frame's centre.
struct PictureLook {
    std::size_t run = 0;
    double scale = 1.0;
    bool operator==(const PictureLook&) const = default;
};

// What frame k shows: `picture`, or (1 - amount) * picture + amount * next.
struct FrameLook {
    PictureLook picture;
    std::optional<PictureLook> next;
    double amount = 0.0;
    bool operator==(const FrameLook&) const = default;
};

// Where each frame of a video made of runs of frames (runLengths, one per picture, each of at
// least one frame, or kCrossfadeFrames with crossfade) stands in its run, and so what it shows:
// - zoom: frame i of a run of L frames is its picture scaled by 1 + (kZoomEnd - 1) i / (L - 1),
//   from the picture itself at the first frame to kZoomEnd at the last;
// - crossfade: the kCrossfadeFrames frames around each change of picture, half on each side,
//   blend the two pictures, amount (j + 1) / (kCrossfadeFrames + 1) for the j-th of them; before
//   its run the next picture shows as its first frame does, after its run the picture before
//   as its last frame does. The video's first and last frames are never blended.
class EffectTimeline {
public:
    EffectTimeline(std::vector<long long> runLengths, FrameEffects effects);

    long long frameCount() const { return frameCount_; }

    // Frame k, from 0 to frameCount() - 1.
    FrameLook look(long long k) const;

    // Whether frame k is the first to show its picture alone: the video's first frame, the first
    // of a run after a cut, or the first after a blend.
    bool startsPicture(long long k) const;

private:
    PictureLook pictureAt(std::size_t run, long long indexInRun) const;

    std::vector<long long> runLengths_;
    std::vector<long long> runStarts_;
    FrameEffects effects_;
    long long frameCount_ = 0;
};
