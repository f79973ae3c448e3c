// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <vector>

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

// How each frame of timeline is coded with settings. A blend of two pictures lies on the line
// from the one to the other, so a B-frame predicts it from the frames on either side of the
// blends, weighting them by their distance in time (H.264's implicit weights, which are the
// blends' own amounts, as these step evenly), which no P-frame can do. So with
// settings.blendCoding betweenPictures (O being settings.crossfadeOffsets):
// - the video's first frame, and each picture shown after a cut, is a key frame;
// - the blends are B-frames (O.blend), predicted from the frame before them and the next
//   picture's first frame alone, a P-frame coded finer (O.pictureAfterBlend): the one frame
//   that codes the picture, as its repeats copy it;
// - a group of pictures ends before the encoder's own group of groupSize frames would, which
//   inside blends would cut their B-frames off from the frame after them. The new group starts
//   with a key frame (O.heldKey) at the last frame held alone that keeps the group short
//   enough; never at the frame after blends, which the blends, in the group before it, could
//   not refer to;
// - the rest as the encoder chooses: a picture held still is coded as skipped blocks.
// With blendCoding chosen (zoomed pictures, which move), the blends are left to the encoder,
// O.blend finer, and each picture alone starts with a key frame. Throws std::invalid_argument
// for betweenPictures with fewer B-frames in settings than a crossfade has blends.
std::vector<FrameCoding> frameCodings(const EffectTimeline& timeline,
                                      const EncoderSettings& settings, int groupSize);
