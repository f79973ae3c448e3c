// SPDX-License-Identifier: GPL-3.0-or-later

#include "video/frame_coding.h"

#include <gtest/gtest.h>

namespace {

// Two runs of 30 frames: with crossfade frames 24 to 35 blend them.
const std::vector<long long> kRuns = {30, 30};

TEST(FrameCoding, ACrossfadesBlendsAreBFramesBetweenThePictureBeforeAndTheLastBlend)
{
    const EffectTimeline timeline(kRuns, {.crossfade = true});
    const EncoderSettings settings = forBlendedFrames({});
    const struct {
        long long frame;
        FrameCoding coding;
    } cases[] = {
        {0, {FrameType::key, 0}},
        {1, {}},
        {23, {}},
        {24, {FrameType::bidirectional, settings.blendQuantiserOffset}},
        {34, {FrameType::bidirectional, settings.blendQuantiserOffset}},
        {35, {FrameType::predicted, settings.lastBlendQuantiserOffset}},
        {36, {FrameType::predicted, settings.pictureAfterBlendQuantiserOffset}},
        {37, {}},
        {59, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(frameCoding(timeline, c.frame, settings), c.coding) << "frame " << c.frame;
    }
    EXPECT_LT(settings.lastBlendQuantiserOffset, 0);
    EXPECT_LT(settings.pictureAfterBlendQuantiserOffset, 0);
}

// Where the encoder may hold fewer B-frames than a crossfade has blends (with zoom), the blends
// are left to it, coded finer, and a key frame starts each picture alone; a cut starts one too.
TEST(FrameCoding, WithFewerBFramesThanBlendsEachPictureStartsWithAKeyFrame)
{
    const EncoderSettings zoomed = forZoomedBlendedFrames({});
    const EffectTimeline blended(kRuns, {.crossfade = true, .zoom = true});
    EXPECT_EQ(frameCoding(blended, 24, zoomed), (FrameCoding{FrameType::chosen, -5}));
    EXPECT_EQ(frameCoding(blended, 35, zoomed), (FrameCoding{FrameType::chosen, -5}));
    EXPECT_EQ(frameCoding(blended, 36, zoomed), (FrameCoding{FrameType::key, 0}));
    EXPECT_EQ(frameCoding(blended, 37, zoomed), FrameCoding{});

    const EffectTimeline cut(kRuns, {.zoom = true});
    EXPECT_EQ(frameCoding(cut, 0, forZoomedFrames({})), (FrameCoding{FrameType::key, 0}));
    EXPECT_EQ(frameCoding(cut, 29, forZoomedFrames({})), FrameCoding{});
    EXPECT_EQ(frameCoding(cut, 30, forZoomedFrames({})), (FrameCoding{FrameType::key, 0}));
}

}  // namespace
