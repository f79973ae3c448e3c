// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "frames/effect_timeline.h"
#include "video/video_encoder.h"

// How the encoder is told to code one frame.
enum class FrameType {
    chosen,         // as the encoder decides
    key,            // a key frame, starting a new closed group of pictures
    predicted,      // a P-frame, from the frames before it
    bidirectional,  // a B-frame, from a frame before and one after it
};

struct FrameCoding {
    FrameType type = FrameType::chosen;
    int quantiserOffset = 0;  // from -51 to 51, on top of the rate control's choice
    bool operator==(const FrameCoding&) const = default;
};

// How frame k of timeline is coded with settings. A blend of two pictures lies on the line
// from the one to the other, so a B-frame predicts it from the frames on either side of the
// blends, weighting them by their distance in time (H.264's implicit weights, which are the
// blends' own amounts, as these step evenly), which no P-frame can do. So:
// - each picture shown after a cut starts with a key frame;
// - the blends but the last are B-frames (settings.blendQuantiserOffset);
// - the last blend, which mostly shows the next picture and is what the B-frames predict it
//   from, is a P-frame coded finer (settings.lastBlendQuantiserOffset), and the picture's first
//   frame alone is a P-frame from it (settings.pictureAfterBlendQuantiserOffset) rather than a
//   second key frame that codes the picture afresh;
// - a picture held alone starts a new group of pictures (a key frame) before the encoder's
//   own group of groupSize frames would end inside the next blends, which would cut their
//   B-frames off from the last blend;
// - the rest as the encoder chooses: a picture held still is coded as skipped blocks.
// With fewer B-frames in settings than a crossfade has blends (zoomed pictures, which move), the
// blends are left to the encoder, settings.blendQuantiserOffset finer, and each picture alone
// starts with a key frame.
FrameCoding frameCoding(const EffectTimeline& timeline, long long k,
                        const EncoderSettings& settings, int groupSize);
