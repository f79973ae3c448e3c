// SPDX-License-Identifier: GPL-3.0-or-later

#include "video/frame_coding.h"

FrameCoding frameCoding(const EffectTimeline& timeline, long long k,
                        const EncoderSettings& settings)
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
    if (blendsAsBFrames && k > 0 && timeline.look(k - 1).next) {
        return {FrameType::predicted, settings.pictureAfterBlendQuantiserOffset};
    }
    if (timeline.startsPicture(k)) {
        return {FrameType::key, 0};
    }
    return {};
}
