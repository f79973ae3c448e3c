// SPDX-License-Identifier: GPL-3.0-or-later

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "frames/effect_timeline.h"
#include "measure/frame_quality.h"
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

// Detail at every scale, as in a photograph: smoothed noise over smooth colour.
cv::Mat textured(cv::Size size, int seed)
{
    cv::RNG rng(seed);
    cv::Mat noise(size, CV_8UC3), fine, picture;
    rng.fill(noise, cv::RNG::UNIFORM, 0, 255);
    cv::GaussianBlur(noise, fine, {0, 0}, 2.0);
    cv::GaussianBlur(noise, picture, {0, 0}, 8.0);
    cv::addWeighted(fine, 0.5, picture, 2.0, -128.0, picture);
    return picture;
}

double mean(const std::vector<double>& values)
{
    double sum = 0;
    for (const double value : values) {
        sum += value;
    }
    return sum / static_cast<double>(values.size());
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
        const double amount = k < 19 ? 0.0 : k > 30 ? 1.0 : (k - 19 + 1) / 13.0;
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

// A run's words layer is drawn over each zoomed frame where it lies in the frame: the words do
// not grow with the picture, and the frames as drawn (what the PSNR is measured against) hold
// them too.
TEST_F(EffectVideo, WordsStayStillWhileThePictureZooms)
{
    size = {96, 128};
    addRun(textured(size, 7), 25);
    cv::Mat layer(size, CV_8UC4, cv::Scalar::all(0));
    const cv::Rect words(20, 90, 56, 16);
    layer(words).setTo(cv::Scalar(255, 255, 255, 255));
    const fs::path layerFile = work / "picture0.words";
    std::vector<unsigned char> png;
    cv::imencode(".png", layer, png);
    writeBytes(layerFile, std::string(png.begin(), png.end()));
    runs[0].wordsLayer = layerFile.string();

    const VideoFacts video = encode({.zoom = true});

    ASSERT_EQ(video.frames, 25);
    const cv::Rect inside(words.x + 3, words.y + 3, words.width - 6, words.height - 6);
    for (int k : {0, 12, 24}) {
        const cv::Scalar shown = cv::mean(video.pictures[k](inside));
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(shown[c], 255, 6) << "frame " << k;
        }
    }
    // Above the words the picture moves.
    const cv::Rect above(20, 20, 56, 40);
    EXPECT_GT(
        cv::norm(video.pictures[0](above), video.pictures[24](above), cv::NORM_L1) / above.area(),
        3.0);
    // Measured against the frames as drawn, the words count: without them the frames fall far
    // short.
    const auto meanPsnr = [&](const std::vector<std::string>& layers) {
        return mean(framePsnrs((work / "newvideo" / "finalcut.mp4").string(), {runs[0].picture},
                               {25}, {.zoom = true}, {size.width, size.height}, layers));
    };
    EXPECT_GT(meanPsnr({layerFile.string()}), meanPsnr({}) + 6.0);
}

// Each frame's sharpness and kept detail are near 1 where the video shows the frame as drawn and
// well below where it shows a blurred copy of it; the frames come with their picture types.
TEST_F(EffectVideo, FrameMeasuresTellABlurredFrameFromTheFrameAsDrawn)
{
    size = {96, 128};
    cv::Mat noise(size, CV_8UC3), sharp, blurred;
    cv::randu(noise, 0, 255);
    cv::GaussianBlur(noise, sharp, {0, 0}, 0.8);
    cv::GaussianBlur(sharp, blurred, {0, 0}, 2.0);
    addRun(sharp, 25);
    addRun(blurred, 25);
    encode({});

    const std::vector<FrameMeasure> measures =
        frameMeasures((work / "newvideo" / "finalcut.mp4").string(),
                      {runs[0].picture, runs[0].picture}, {25, 25}, {}, {size.width, size.height});

    ASSERT_EQ(measures.size(), 50u);
    EXPECT_EQ(measures[0].pictureType, 'I');
    EXPECT_EQ(measures[1].pictureType, 'P');
    for (const int k : {0, 24}) {
        EXPECT_NEAR(measures[k].sharpness, 1.0, 0.1) << "frame " << k;
        EXPECT_NEAR(measures[k].keptDetail, 1.0, 0.1) << "frame " << k;
    }
    for (const int k : {25, 49}) {
        EXPECT_LT(measures[k].sharpness, 0.5) << "frame " << k;
        EXPECT_LT(measures[k].keptDetail, 0.5) << "frame " << k;
        EXPECT_LT(measures[k].psnr, measures[0].psnr - 6) << "frame " << k;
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

// A picture held still between blends costs next to nothing, unmarked: the encoder codes its
// repeats as skipped blocks, and they still show the picture.
TEST(BlendedFrameSettings, RepeatsCostLittleAndStillShowThePicture)
{
    TempWorkFolder work;
    cv::Mat noise(96, 64, CV_8UC3), picture;
    cv::randu(noise, 0, 255);
    cv::GaussianBlur(noise, picture, {0, 0}, 1.5);
    std::uintmax_t bytes[2] = {};
    for (const int frames : {1, 50}) {
        const fs::path video = work / (std::to_string(frames) + ".mp4");
        VideoFileWriter writer(video.string(), {64, 96}, 25, forBlendedFrames({}));
        writer.write(picture);
        for (int k = 1; k < frames; ++k) {
            writer.writeAgain();
        }
        writer.finish();
        bytes[frames > 1] = fs::file_size(video);
        const VideoFacts facts = readVideo(video, true);
        ASSERT_EQ(facts.frames, frames);
        EXPECT_LT(cv::norm(facts.pictures.back(), facts.pictures.front(), cv::NORM_L1) /
                      picture.total() / 3,
                  3.0);
    }
    // 49 repeats take less than the picture itself.
    EXPECT_LT(bytes[1] - bytes[0], bytes[0]);
}

// Long enough for three groups of pictures (a key frame at least every 250 frames), the second
// picture held across one key frame: every encoded frame against the frame as drawn is about as
// good as the plain video's, its own mean at most 1 dB below the plain video's and no frame more
// than 3 dB below its video's mean.
TEST_F(EffectVideo, EveryFrameHoldsUpAcrossKeyFrames)
{
    size = {96, 128};
    const std::vector<long long> lengths = {125, 300, 100, 125};
    std::vector<std::string> pictures;
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        addRun(textured(size, static_cast<int>(i)), lengths[i]);
        pictures.push_back(runs.back().picture);
    }
    const auto measure = [&](const FrameEffects& effects, const std::string& name,
                             const EncoderSettings& settings) {
        const fs::path video = work / "newvideo" / name;
        encodeVideo((work / "newpics").string(), video.string(), runs, effects, 25,
                    FrameSize{size.width, size.height}, status, work.env(), settings);
        return framePsnrs(video.string(), pictures, lengths, effects, {size.width, size.height});
    };
    // The yardstick is the plain video as libx264 codes it when it sees every frame, as it
    // sees the effects' frames; the plain video's copied repeats code each picture once, apart.
    const double plainMean = mean(measure({}, "plain.mp4", {.repeats = RepeatedFrames::encoded}));
    // The measure sees a frame that is not as drawn: the plain video's frames against the
    // crossfade's blends.
    const std::vector<double> unblended =
        framePsnrs((work / "newvideo" / "plain.mp4").string(), pictures, lengths,
                   {.crossfade = true}, {size.width, size.height});
    EXPECT_LT(*std::min_element(unblended.begin(), unblended.end()), plainMean - 10);

    for (const FrameEffects effects : {FrameEffects{.crossfade = true}, FrameEffects{.zoom = true},
                                       FrameEffects{.crossfade = true, .zoom = true}}) {
        SCOPED_TRACE(::testing::Message() << "crossfade " << effects.crossfade << ", zoom "
                                          << effects.zoom << ", plain mean " << plainMean);
        const std::vector<double> psnrs = measure(effects, "effects.mp4", {});
        ASSERT_EQ(psnrs.size(), 650U);
        const double ownMean = mean(psnrs);
        EXPECT_GE(ownMean, plainMean - 1.0);
        const auto worst = std::min_element(psnrs.begin(), psnrs.end());
        EXPECT_GE(*worst, ownMean - 3.0) << "frame " << worst - psnrs.begin();
    }
}
