// SPDX-License-Identifier: GPL-3.0-or-later

#include "video/frame_coding.h"

#include <gtest/gtest.h>

namespace {

// Two runs of 30 frames: with crossfade frames 24 to 35 blend them.
const std::vector<long long> kRuns = {30, 30};
constexpr int kGroup = 250;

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
        EXPECT_EQ(frameCoding(timeline, c.frame, settings, kGroup), c.coding)
            << "frame " << c.frame;
    }
    EXPECT_LT(settings.lastBlendQuantiserOffset, 0);
    EXPECT_LT(settings.pictureAfterBlendQuantiserOffset, 0);
}

// Where the encoder may hold fewer B-frames than a crossfade has blends (with zoom), the blends
// are left to it, with their offset, and a key frame starts each picture alone; a cut starts one
// too.
TEST(FrameCoding, WithFewerBFramesThanBlendsEachPictureStartsWithAKeyFrame)
{
    EncoderSettings zoomed = forEffects({}, {.crossfade = true, .zoom = true});
    zoomed.blendQuantiserOffset = -2;
    const EffectTimeline blended(kRuns, {.crossfade = true, .zoom = true});
    EXPECT_EQ(frameCoding(blended, 0, zoomed, kGroup), (FrameCoding{FrameType::key, 0}));
    EXPECT_EQ(frameCoding(blended, 24, zoomed, kGroup), (FrameCoding{FrameType::chosen, -2}));
    EXPECT_EQ(frameCoding(blended, 35, zoomed, kGroup), (FrameCoding{FrameType::chosen, -2}));
    EXPECT_EQ(frameCoding(blended, 36, zoomed, kGroup), (FrameCoding{FrameType::key, 0}));
    EXPECT_EQ(frameCoding(blended, 37, zoomed, kGroup), FrameCoding{});

    const EffectTimeline cut(kRuns, {.zoom = true});
    EXPECT_EQ(frameCoding(cut, 0, forZoomedFrames({}), kGroup), (FrameCoding{FrameType::key, 0}));
    EXPECT_EQ(frameCoding(cut, 29, forZoomedFrames({}), kGroup), FrameCoding{});
    EXPECT_EQ(frameCoding(cut, 30, forZoomedFrames({}), kGroup), (FrameCoding{FrameType::key, 0}));
}

// The encoder starts a group of its own after groupSize frames, which inside blends would cut
// their B-frames off from the last blend: key frames come sooner, on frames held alone.
TEST(FrameCoding, KeyFramesComeOnHeldFramesBeforeTheEncodersGroupsEnd)
{
    constexpr int group = 40;
    const EffectTimeline timeline({30, 30, 30}, {.crossfade = true});
    const EncoderSettings settings = forBlendedFrames({});
    std::vector<long long> keys;
    for (long long k = 0; k < timeline.frameCount(); ++k) {
        if (frameCoding(timeline, k, settings, group).type == FrameType::key) {
            keys.push_back(k);
        }
    }
    // Frames 24 to 35 and 54 to 65 blend, 36 and 66 follow the blends.
    EXPECT_EQ(keys, (std::vector<long long>{0, 37, 52, 78}));
    for (std::size_t i = 1; i < keys.size(); ++i) {
        EXPECT_LT(keys[i] - keys[i - 1], group);
    }
}

}  // namespace
