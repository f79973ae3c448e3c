// SPDX-License-Identifier: GPL-3.0-or-later

#include "video/frame_coding.h"

#include <stdexcept>

#include <gtest/gtest.h>

namespace {

// Two runs of 30 frames: with crossfade frames 24 to 35 blend them.
const std::vector<long long> kRuns = {30, 30};
constexpr int kGroup = 250;

TEST(FrameCoding, ACrossfadesBlendsAreBFramesBetweenThePicturesOnEitherSide)
{
    const EffectTimeline timeline(kRuns, {.crossfade = true});
    const EncoderSettings settings = forBlendedFrames({});
    const std::vector<FrameCoding> codings = frameCodings(timeline, settings, kGroup);
    const struct {
        long long frame;
        FrameCoding coding;
    } cases[] = {
        {0, {FrameType::key, 0}},
        {1, {}},
        {23, {}},
        {24, {FrameType::bidirectional, settings.crossfadeOffsets.blend}},
        {34, {FrameType::bidirectional, settings.crossfadeOffsets.blend}},
        {35, {FrameType::bidirectional, settings.crossfadeOffsets.blend}},
        {36, {FrameType::predicted, settings.crossfadeOffsets.pictureAfterBlend}},
        {37, {}},
        {59, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(codings[c.frame], c.coding) << "frame " << c.frame;
    }
    EXPECT_LT(settings.crossfadeOffsets.pictureAfterBlend, 0);
}

// Where the encoder may hold fewer B-frames than a crossfade has blends (with zoom), the blends
// are left to it, with their offset, and a key frame starts each picture alone; a cut starts one
// too.
TEST(FrameCoding, WithFewerBFramesThanBlendsEachPictureStartsWithAKeyFrame)
{
    EncoderSettings zoomed = forEffects({}, {.crossfade = true, .zoom = true});
    zoomed.crossfadeOffsets.blend = -2;
    const std::vector<FrameCoding> blended =
        frameCodings(EffectTimeline(kRuns, {.crossfade = true, .zoom = true}), zoomed, kGroup);
    EXPECT_EQ(blended[0], (FrameCoding{FrameType::key, 0}));
    EXPECT_EQ(blended[24], (FrameCoding{FrameType::chosen, -2}));
    EXPECT_EQ(blended[35], (FrameCoding{FrameType::chosen, -2}));
    EXPECT_EQ(blended[36], (FrameCoding{FrameType::key, 0}));
    EXPECT_EQ(blended[37], FrameCoding{});

    const std::vector<FrameCoding> cut =
        frameCodings(EffectTimeline(kRuns, {.zoom = true}), forZoomedFrames({}), kGroup);
    EXPECT_EQ(cut[0], (FrameCoding{FrameType::key, 0}));
    EXPECT_EQ(cut[29], FrameCoding{});
    EXPECT_EQ(cut[30], (FrameCoding{FrameType::key, 0}));

    EncoderSettings tooFew = forBlendedFrames({});
    tooFew.bFrames = kCrossfadeFrames - 1;
    EXPECT_THROW(frameCodings(EffectTimeline(kRuns, {.crossfade = true}), tooFew, kGroup),
                 std::invalid_argument);
}

// The encoder starts a group of its own after groupSize frames, which inside blends would cut
// their B-frames off from the frame after them: groups end sooner, each new one starting as late
// as it can on a frame held alone, never on a blend or the frame after blends.
TEST(FrameCoding, GroupsEndOnHeldFramesBeforeTheEncodersOwn)
{
    constexpr int group = 40;
    const EncoderSettings settings = forBlendedFrames({});
    const struct {
        std::vector<long long> runs;
        std::vector<long long> keys;
    } cases[] = {
        // Blends 24 to 35 and 54 to 65; held alone 1 to 23, 37 to 53, 67 to 89.
        {{30, 30, 30}, {0, 39, 78}},
        // Blends 24 to 35, 39 to 50 and 54 to 65; held alone 37, 38, 52, 53 and on: a group from
        // 0 cannot reach 52.
        {{30, 15, 15, 30}, {0, 38, 77}},
        // Blends 114 to 125: a group from 78 cannot reach 127, so the frame before them starts one.
        {{30, 90, 30}, {0, 39, 78, 113}},
    };
    for (const auto& c : cases) {
        const EffectTimeline timeline(c.runs, {.crossfade = true});
        const std::vector<FrameCoding> codings = frameCodings(timeline, settings, group);
        std::vector<long long> keys;
        for (long long k = 0; k < timeline.frameCount(); ++k) {
            if (codings[k].type == FrameType::key) {
                keys.push_back(k);
                EXPECT_EQ(codings[k].quantiserOffset,
                          k == 0 ? 0 : settings.crossfadeOffsets.heldKey);
            }
        }
        EXPECT_EQ(keys, c.keys) << ::testing::PrintToString(c.runs);
        keys.push_back(timeline.frameCount());
        for (std::size_t i = 1; i < keys.size(); ++i) {
            EXPECT_LT(keys[i] - keys[i - 1], group) << ::testing::PrintToString(c.runs);
        }
    }
}

}  // namespace
