// SPDX-License-Identifier: GPL-3.0-or-later

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "support/recording_status.h"
#include "support/temp_work_folder.h"
#include "support/test_files.h"
#include "support/video_facts.h"
#include "video/effect_timeline.h"
#include "video/encoding.h"
#include "video/video_encoder.h"
#include "video/video_file_writer.h"
#include "video/yuv_planes.h"

namespace fs = std::filesystem;

namespace {

constexpr double kZoomStep = (kZoomEnd - 1.0) / 24;  // per frame in a run of one second

FrameLook plain(std::size_t run, double scale = 1.0)
{
    return {{run, scale}, std::nullopt, 0.0};
}

FrameLook blend(PictureLook from, PictureLook to, int j)
{
    return {from, to, (j + 0.5) / 12};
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

// A video of fitted pictures in runs, written as frame files the way the job writes them
// (every frame of a run the same picture) and encoded with effects.
class EffectVideo : public ::testing::Test {
protected:
    EffectVideo()
    {
        fs::create_directory(work / "newpics");
        fs::create_directory(work / "newvideo");
    }

    void addRun(const cv::Mat& picture, long long frames)
    {
        const fs::path fitted = work / ("picture" + std::to_string(runs.size()) + ".png");
        cv::imwrite(fitted.string(), picture);
        runs.push_back({fitted.string(), frames});
        for (long long k = 0; k < frames; ++k) {
            fs::copy_file(fitted, work / "newpics" / (std::to_string(++written) + ".png"));
        }
    }

    VideoFacts encode(const FrameEffects& effects, const std::string& name = "finalcut.mp4")
    {
        const fs::path video = work / "newvideo" / name;
        encodeVideo((work / "newpics").string(), video.string(), runs, effects, 25,
                    FrameSize{size.width, size.height}, status, work.env());
        return readVideo(video, true);
    }

    cv::Size size{64, 96};
    TempWorkFolder work;
    RecordingStatus status;
    FrameList runs;
    long long written = 0;
};

cv::Mat solid(cv::Size size, const cv::Scalar& bgr)
{
    return cv::Mat(size, CV_8UC3, bgr);
}

// Dark, with soft bright dots at the given offsets from the picture's centre.
cv::Mat dots(cv::Size size, const std::vector<cv::Point2d>& offsets)
{
    cv::Mat picture(size, CV_32FC1, cv::Scalar(16));
    const cv::Point2d centre((size.width - 1) / 2.0, (size.height - 1) / 2.0);
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
            for (const cv::Point2d& offset : offsets) {
                const double dx = x - centre.x - offset.x;
                const double dy = y - centre.y - offset.y;
                picture.at<float>(y, x) +=
                    220.0f * std::exp(-(dx * dx + dy * dy) / (2 * 2.0 * 2.0));
            }
        }
    }
    cv::Mat grey, bgr;
    picture.convertTo(grey, CV_8UC1);
    cv::cvtColor(grey, bgr, cv::COLOR_GRAY2BGR);
    return bgr;
}

// The brightness-weighted centre of what stands above the background within radius of around.
cv::Point2d spotCentre(const cv::Mat& bgr, cv::Point2d around, int radius = 8)
{
    cv::Mat grey;
    cv::cvtColor(bgr, grey, cv::COLOR_BGR2GRAY);
    double sum = 0, sx = 0, sy = 0;
    for (int y = int(around.y) - radius; y <= int(around.y) + radius; ++y) {
        for (int x = int(around.x) - radius; x <= int(around.x) + radius; ++x) {
            const double weight = std::max(0.0, grey.at<unsigned char>(y, x) - 24.0);
            sum += weight;
            sx += weight * x;
            sy += weight * y;
        }
    }
    return {sx / sum, sy / sum};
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

// The encoded frames around a change of picture are (1 - a) A + a B of the two pictures.
TEST_F(EffectVideo, ACrossfadeBlendsThePicturesEvenly)
{
    const cv::Scalar a(40, 200, 90), b(220, 30, 160);
    addRun(solid(size, a), 25);
    addRun(solid(size, b), 25);

    const VideoFacts video = encode({.crossfade = true});

    ASSERT_EQ(video.frames, 50);
    for (int k = 0; k < 50; ++k) {
        const double amount = k < 19 ? 0.0 : k > 30 ? 1.0 : (k - 19 + 0.5) / 12;
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(video.meanColours[k][c], (1 - amount) * a[c] + amount * b[c], 4.0)
                << "frame " << k << ", channel " << c;
        }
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

// Encoded, the zoom keeps its centre and reaches its end scale over the run.
TEST_F(EffectVideo, AZoomedRunGrowsAboutTheFramesCentre)
{
    size = {96, 128};
    const std::vector<cv::Point2d> offsets = {{0, 0}, {30, 0}, {-30, 40}, {25, -40}};
    addRun(dots(size, offsets), 25);

    const VideoFacts video = encode({.zoom = true});

    ASSERT_EQ(video.frames, 25);
    const cv::Point2d centre((size.width - 1) / 2.0, (size.height - 1) / 2.0);
    for (int k : {0, 12, 24}) {
        for (const cv::Point2d& offset : offsets) {
            const cv::Point2d expected = centre + offset * (1.0 + k * kZoomStep);
            const cv::Point2d found = spotCentre(video.pictures[k], expected);
            EXPECT_NEAR(found.x, expected.x, 0.35) << "frame " << k << ", dot " << offset;
            EXPECT_NEAR(found.y, expected.y, 0.35) << "frame " << k << ", dot " << offset;
        }
    }
}

// With no effect the frames are the ones the plain encoding makes, byte for byte.
TEST_F(EffectVideo, WithoutEffectsTheVideoIsThePlainOne)
{
    addRun(solid(size, {10, 20, 30}), 25);
    addRun(dots(size, {{5, 5}}), 50);

    encode({}, "runs.mp4");
    encodeVideo((work / "newpics").string(), (work / "newvideo" / "plain.mp4").string(), 75, 25,
                FrameSize{size.width, size.height}, status, work.env());

    EXPECT_EQ(readAll(work / "newvideo" / "runs.mp4"), readAll(work / "newvideo" / "plain.mp4"));
}

// A picture held still between blends costs next to nothing: its repeats are coded as skipped
// blocks, and they still show the picture.
TEST(BlendedFrameSettings, CodeRepeatsAsSkipsThatStillShowThePicture)
{
    TempWorkFolder work;
    cv::Mat noise(96, 64, CV_8UC3), picture;
    cv::randu(noise, 0, 255);
    cv::GaussianBlur(noise, picture, {0, 0}, 1.5);
    std::uintmax_t bytes[2] = {};
    for (const bool skips : {false, true}) {
        EncoderSettings settings = forBlendedFrames({});
        settings.repeatsAsSkips = skips;
        const fs::path video = work / (skips ? "skips.mp4" : "refined.mp4");
        VideoFileWriter writer(video.string(), {64, 96}, 25, settings);
        writer.write(picture);
        for (int k = 0; k < 49; ++k) {
            writer.writeAgain();
        }
        writer.finish();
        bytes[skips] = fs::file_size(video);
        const VideoFacts facts = readVideo(video, true);
        ASSERT_EQ(facts.frames, 50);
        EXPECT_LT(cv::norm(facts.pictures.back(), facts.pictures.front(), cv::NORM_L1) /
                      picture.total() / 3,
                  3.0);
    }
    EXPECT_LT(bytes[true], bytes[false]);
}
