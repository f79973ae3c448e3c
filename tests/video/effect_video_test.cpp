// SPDX-License-Identifier: GPL-3.0-or-later

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "frames/effect_timeline.h"
#include "support/dot_pictures.h"
#include "support/recording_status.h"
#include "support/temp_work_folder.h"
#include "support/test_files.h"
#include "support/video_facts.h"
#include "video/encoding.h"
#include "video/video_encoder.h"
#include "video/video_file_writer.h"

namespace fs = std::filesystem;

namespace {

constexpr double kZoomStep = (kZoomEnd - 1.0) / 24;  // per frame in a run of one second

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

}  // namespace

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
