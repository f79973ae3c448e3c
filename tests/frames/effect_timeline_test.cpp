// SPDX-License-Identifier: GPL-3.0-or-later

#include <cmath>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "frames/effect_timeline.h"
#include "frames/yuv_planes.h"
#include "support/dot_pictures.h"

namespace {

constexpr double kZoomStep = (kZoomEnd - 1.0) / 24;  // per frame in a run of one second

FrameLook plain(std::size_t run, double scale = 1.0)
{
    return {{run, scale}, std::nullopt, 0.0};
}

FrameLook blend(PictureLook from, PictureLook to, int j)
{
    return {from, to, (j + 1) / 13.0};
}

void expectSameLook(const FrameLook& actual, const FrameLook& expected, long long k)
{
    EXPECT_EQ(actual.picture.run, expected.picture.run) << "frame " << k;
    EXPECT_NEAR(actual.picture.scale, expected.picture.scale, 1e-9) << "frame " << k;
    ASSERT_EQ(actual.next.has_value(), expected.next.has_value()) << "frame " << k;
    if (expected.next) {
        EXPECT_EQ(actual.next->run, expected.next->run) << "frame " << k;
        EXPECT_NEAR(actual.next->scale, expected.next->scale, 1e-9) << "frame " << k;
        EXPECT_NEAR(actual.amount, expected.amount, 1e-9) << "frame " << k;
    }
}

}  // namespace

// Frame by frame, in runs of one and two seconds: where the blends fall and how far each has
// gone, and the zoom's scale, alone and together.
TEST(EffectTimeline, SaysWhatEachFrameShows)
{
    const std::vector<long long> runs = {25, 50, 25};
    const EffectTimeline none(runs, {});
    const EffectTimeline fade(runs, {.crossfade = true});
    const EffectTimeline zoom(runs, {.zoom = true});
    const EffectTimeline both(runs, {.crossfade = true, .zoom = true});
    ASSERT_EQ(fade.frameCount(), 100);

    for (long long k = 0; k < 100; ++k) {
        expectSameLook(none.look(k), plain(k < 25 ? 0 : k < 75 ? 1 : 2), k);
    }
    // The last six frames of a run and the first six of the next blend, rising evenly; the
    // thirteen in the middle of a one-second run and the video's first and last frames do not.
    for (long long k = 0; k < 100; ++k) {
        FrameLook expected = plain(k < 25 ? 0 : k < 75 ? 1 : 2);
        if (k >= 19 && k <= 30) {
            expected = blend({0, 1.0}, {1, 1.0}, int(k - 19));
        } else if (k >= 69 && k <= 80) {
            expected = blend({1, 1.0}, {2, 1.0}, int(k - 69));
        }
        expectSameLook(fade.look(k), expected, k);
    }
    // Each run zooms from 1 at its first frame to the end scale at its last.
    expectSameLook(zoom.look(0), plain(0, 1.0), 0);
    expectSameLook(zoom.look(12), plain(0, 1.0 + 12 * kZoomStep), 12);
    expectSameLook(zoom.look(24), plain(0, kZoomEnd), 24);
    expectSameLook(zoom.look(25), plain(1, 1.0), 25);
    expectSameLook(zoom.look(74), plain(1, kZoomEnd), 74);
    expectSameLook(zoom.look(99), plain(2, kZoomEnd), 99);
    // Together: each blended frame is the two zoomed pictures, the next one at its first
    // frame's scale before its run, the one before at its last frame's after its run.
    expectSameLook(both.look(19), blend({0, 1.0 + 19 * kZoomStep}, {1, 1.0}, 0), 19);
    expectSameLook(both.look(24), blend({0, kZoomEnd}, {1, 1.0}, 5), 24);
    expectSameLook(both.look(25), blend({0, kZoomEnd}, {1, 1.0}, 6), 25);
    expectSameLook(both.look(27), blend({0, kZoomEnd}, {1, 1.0 + 2 * (kZoomEnd - 1) / 49}, 8), 27);
    expectSameLook(both.look(31), plain(1, 1.0 + 6 * (kZoomEnd - 1) / 49), 31);
}

TEST(EffectTimeline, ASingleRunIsNeverBlendedAndAOneFrameRunDoesNotZoom)
{
    const EffectTimeline single({50}, {.crossfade = true, .zoom = true});
    for (long long k = 0; k < 50; ++k) {
        EXPECT_FALSE(single.look(k).next.has_value()) << k;
    }
    EXPECT_EQ(EffectTimeline({1}, {.zoom = true}).look(0), plain(0, 1.0));
    EXPECT_THROW(EffectTimeline({25, 11}, {.crossfade = true}), std::invalid_argument);
}

// Each picture shown alone starts where it first shows alone: at its run's first frame after a
// cut, after the blend with a crossfade.
TEST(EffectTimeline, SaysWhereEachPictureStartsAlone)
{
    const std::vector<long long> runs = {25, 50, 25};
    const struct {
        FrameEffects effects;
        std::vector<long long> starts;
    } cases[] = {
        {{}, {0, 25, 75}},
        {{.zoom = true}, {0, 25, 75}},
        {{.crossfade = true}, {0, 31, 81}},
        {{.crossfade = true, .zoom = true}, {0, 31, 81}},
    };
    for (const auto& [effects, starts] : cases) {
        const EffectTimeline timeline(runs, effects);
        std::vector<long long> found;
        for (long long k = 0; k < timeline.frameCount(); ++k) {
            if (timeline.startsPicture(k)) {
                found.push_back(k);
            }
        }
        EXPECT_EQ(found, starts) << "crossfade " << effects.crossfade << ", zoom " << effects.zoom;
    }
}

// Drawn, dots around the centre move outwards smoothly, each frame where its scale puts it,
// to a small fraction of a pixel (a whole-pixel crop would miss by up to half a pixel); the dot
// at the centre stays there.
TEST(Zoom, DrawsEachScaleAboutTheCentreToAFractionOfAPixel)
{
    const cv::Size size(96, 128);
    const std::vector<cv::Point2d> offsets = {{0, 0}, {30, 0}, {-30, 40}, {25, -40}};
    cv::Mat luma;
    cv::cvtColor(dots(size, offsets), luma, cv::COLOR_BGR2GRAY);
    const cv::Mat chroma(size / 2, CV_8UC1, cv::Scalar(128));
    const YuvPlanes picture = {luma, chroma, chroma};
    YuvPlanes drawn = copyOf(picture);
    const cv::Point2d centre((size.width - 1) / 2.0, (size.height - 1) / 2.0);
    for (int k = 0; k < 25; ++k) {
        const double scale = 1.0 + k * kZoomStep;
        drawZoomed(picture, scale, drawn);
        cv::Mat bgr;
        cv::cvtColor(drawn[0], bgr, cv::COLOR_GRAY2BGR);
        for (const cv::Point2d& offset : offsets) {
            const cv::Point2d expected = centre + offset * scale;
            const cv::Point2d found = spotCentre(bgr, expected);
            EXPECT_NEAR(found.x, expected.x, 0.05) << "frame " << k << ", dot " << offset;
            EXPECT_NEAR(found.y, expected.y, 0.05) << "frame " << k << ", dot " << offset;
        }
    }
}
