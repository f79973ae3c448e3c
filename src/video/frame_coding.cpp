// SPDX-License-Identifier: GPL-3.0-or-later

#include "video/frame_coding.h"

namespace {

// Whether frame k is the first after a crossfade's blends.
bool followsBlend(const EffectTimeline& timeline, long long k)
{
    return k > 0 && timeline.look(k - 1).next;
}

// Whether frame k shows its picture alone and is not the first to: with the blends as
// B-frames, where a new group of pictures may start.
bool heldAlone(const EffectTimeline& timeline, long long k)
{
    return k > 0 && !timeline.look(k).next && !followsBlend(timeline, k);
}

// Key frames at the first frame held alone at or after each multiple of a spacing shorter
// than the encoder's groups by more than a crossfade's blends and the frame after them, the
// longest stretch without a frame held alone: so key frames come at most groupSize - 1 frames
// apart and the encoder never starts a group of its own.
bool startsGroup(const EffectTimeline& timeline, long long k, int groupSize)
{
    const long long spacing = groupSize - (kCrossfadeFrames + 2);
    if (spacing <= 0 || k < spacing || !heldAlone(timeline, k)) {
        return false;
    }
    for (long long before = k / spacing * spacing; before < k; ++before) {
        if (heldAlone(timeline, before)) {
            return false;
        }
    }
    return true;
}

}  // namespace

FrameCoding frameCoding(const EffectTimeline& timeline, long long k,
                        const EncoderSettings& settings, int groupSize)
{
    const bool blendsAsBFrames = settings.bFrames >= kCrossfadeFrames - 1;
    if (timeline.look(k).next) {
        if (!blendsAsBFrames) {
            return {FrameType::chosen, settings.blendQuantiserOffset};
        }
        const bool lastBlend = k + 1 == timeline.frameCount() || !timeline.look(k + 1).next;
        return lastBlend ? FrameCoding{FrameType::predicted, settings.lastBlendQuantiserOffset}
                         : FrameCoding{FrameType::bidirectional, settings.blendQuantiserOffset};
    }
    if (blendsAsBFrames && followsBlend(timeline, k)) {
        return {FrameType::predicted, settings.pictureAfterBlendQuantiserOffset};
    }
    if (timeline.startsPicture(k) || (blendsAsBFrames && startsGroup(timeline, k, groupSize))) {
        return {FrameType::key, 0};
    }
    return {};
}
