// SPDX-License-Identifier: GPL-3.0-or-later

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <stop_token>

#include <gtest/gtest.h>

#include "base/cancellation.h"
#include "base/file_helpers.h"
#include "frames/frame_reader.h"
#include "pictures/fitting.h"
#include "support/recording_status.h"
#include "support/temp_work_folder.h"
#include "support/test_files.h"
#include "support/video_facts.h"
#include "video/encoding.h"
#include "video/video_check.h"
#include "video/video_file_writer.h"

namespace fs = std::filesystem;

namespace {

// Twelve colours far apart from each other (BGR).
const cv::Scalar kPalette[] = {
    {0, 0, 255},     {0, 255, 0}, {255, 0, 0},   {0, 255, 255}, {255, 0, 255}, {255, 255, 0},
    {255, 255, 255}, {0, 0, 0},   {0, 128, 255}, {128, 0, 255}, {255, 128, 0}, {128, 128, 128},
};

bool near(const cv::Scalar& a, const cv::Scalar& b)
{
    constexpr double kCodecTolerance = 24;
    for (int c = 0; c < 3; ++c) {
        if (std::abs(a[c] - b[c]) > kCodecTolerance) {
            return false;
        }
    }
    return true;
}

class Encoding : public ::testing::Test {
protected:
    Encoding()
    {
        fs::create_directory(work / "newpics");
        fs::create_directory(work / "newvideo");
    }

    void writeFrame(int k, const cv::Scalar& colour, cv::Size size = {36, 64})
    {
        writeSolidPicture(work / "newpics" / (std::to_string(k) + ".png"), size.width, size.height,
                          colour);
    }

    void encode(long long frames, std::optional<FrameSize> frameSize = FrameSize{36, 64},
                std::stop_token stop = {})
    {
        JobEnvironment env = work.env();
        env.pause = [this](double seconds) {
            work.pauses.push_back(seconds);
            if (onPause) {
                onPause(seconds);
            }
        };
        env.stop = std::move(stop);
        encodeVideo((work / "newpics").string(), video().string(), frames, 25, frameSize, status,
                    env, settings, clock);
    }

    // The message of the failure that stops encode(frames); empty when none does.
    std::string failureOf(long long frames)
    {
        try {
            encode(frames);
        } catch (const std::runtime_error& failure) {
            return failure.what();
        }
        return {};
    }

    fs::path video() const { return work / "newvideo" / "finalcut.mp4"; }

    TempWorkFolder work;
    RecordingStatus status;
    EncoderSettings settings;
    ProgressClock clock = steadyNow;
    std::function<void(double)> onPause;  // runs after each recorded pause
};

}  // namespace

// Frames are read in numeric order (10 after 9, not after 1), a solid-colour file whose
// bytes differ from its neighbour's only in the colour still gives its own frame, and
// numbered files beyond the frame count stay out.
TEST_F(Encoding, WritesFramesOneToNInNumericOrder)
{
    for (int k = 1; k <= 12; ++k) {
        writeFrame(k, kPalette[k - 1]);
    }
    writeFrame(13, kPalette[0]);

    encode(12);

    const VideoFacts result = readVideo(video());
    EXPECT_EQ(result.size, cv::Size(36, 64));
    ASSERT_EQ(result.meanColours.size(), 12u);
    for (int k = 1; k <= 12; ++k) {
        EXPECT_TRUE(near(result.meanColours[k - 1], kPalette[k - 1]))
            << "frame " << k << ": " << result.meanColours[k - 1];
    }
    EXPECT_EQ(work.pauses, (std::vector<double>{1.0, 2.5}));
}

TEST_F(Encoding, RunsOfCopiesGiveRunsOfEqualFrames)
{
    const int colourOf[] = {0, 0, 0, 1, 1, 0, 2, 2, 2, 2};
    for (int k = 1; k <= 10; ++k) {
        writeFrame(k, kPalette[colourOf[k - 1]]);
    }

    encode(10);

    const VideoFacts result = readVideo(video());
    ASSERT_EQ(result.meanColours.size(), 10u);
    for (int k = 1; k <= 10; ++k) {
        EXPECT_TRUE(near(result.meanColours[k - 1], kPalette[colourOf[k - 1]])) << "frame " << k;
    }
}

// In landscape the video takes the 36 x 64 template's size turned, and so do the frames
// fitted to it.
TEST_F(Encoding, LandscapeFramesHaveTheTurnedSize)
{
    const FrameSize landscape = frameSizeFor(0, 36, 64);
    for (int k = 1; k <= 3; ++k) {
        writeFrame(k, kPalette[k], {landscape.width, landscape.height});
    }
    encode(3, landscape);
    const VideoFacts result = readVideo(video());
    EXPECT_EQ(result.size, cv::Size(64, 36));
    ASSERT_EQ(result.meanColours.size(), 3u);
    for (int k = 1; k <= 3; ++k) {
        EXPECT_TRUE(near(result.meanColours[k - 1], kPalette[k])) << "frame " << k;
    }
}

// A frame file that cannot be read gives the writer no frame, so the video would be a
// frame short of its length: it is no whole video.
TEST_F(Encoding, AMissingFrameFileLeavesNoVideo)
{
    for (int k : {1, 2, 4}) {
        writeFrame(k, kPalette[k]);
    }
    EXPECT_EQ(failureOf(4),
              "the video " + video().string() + " is not whole: it holds 3 frames, not 4");
    EXPECT_TRUE(fs::is_empty(work / "newvideo"));
}

// A disk that is full takes no byte of the video: the header cannot be written, and the
// libraries' reason is given.
TEST_F(Encoding, AVideoFileThatTakesNoByteStopsBeforeAnyFrame)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no device that is always full";
#endif
    writeFrame(1, kPalette[0]);
    fs::create_symlink("/dev/full", video());
    EXPECT_EQ(failureOf(1), "cannot write the video " + video().string() +
                                ": cannot write the header: No space left on device");
    EXPECT_TRUE(fs::is_empty(work / "newvideo"));
    EXPECT_TRUE(work.pauses.empty());
}

TEST_F(Encoding, AFolderThatIsNotThereStopsBeforeAnyFrameWithTheReason)
{
    writeFrame(1, kPalette[0]);
    fs::remove(work / "newvideo");
    EXPECT_EQ(failureOf(1), "cannot write the video " + video().string() +
                                ": cannot open the file: No such file or directory");
    EXPECT_TRUE(work.pauses.empty());
}

// A disk that fills up while the video is written leaves a file cut short or none. The
// damage is done here after the release, when the stage pauses; the stage removes what is
// left and says why.
TEST_F(Encoding, AVideoCutShortIsRemovedAndNamed)
{
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> damage;
        std::string fault;  // after "the video <path> "
    };
    const Case cases[] = {
        // The index comes first: cut within it, the file opens no more; cut within the
        // frames, the last frame is not whole.
        {"cut within its index", [](const fs::path& file) { fs::resize_file(file, 100); },
         "is not whole: no video reader opens it"},
        {"cut by a byte",
         [](const fs::path& file) { fs::resize_file(file, fs::file_size(file) - 1); },
         "is not whole: it holds 11 frames, not 12"},
        {"emptied", [](const fs::path& file) { fs::resize_file(file, 0); }, "is empty"},
        {"gone", [](const fs::path& file) { fs::remove(file); }, "was not made"},
    };
    for (int k = 1; k <= 12; ++k) {
        writeFrame(k, kPalette[k - 1]);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        work.pauses.clear();
        onPause = [&](double seconds) {
            if (seconds == 1.0) {
                c.damage(video());
            }
        };
        EXPECT_EQ(failureOf(12), "the video " + video().string() + " " + c.fault);
        EXPECT_TRUE(fs::is_empty(work / "newvideo"));
        EXPECT_EQ(work.pauses.front(), 1.0);
    }
}

TEST_F(Encoding, NoFrameStillOpensAndReleasesTheWriter)
{
    encode(0);
    EXPECT_TRUE(fs::is_regular_file(video()));
    EXPECT_TRUE(readVideo(video()).meanColours.empty());
    // The empty video's header has a size, so the settle wait reads it twice.
    EXPECT_EQ(work.pauses, (std::vector<double>{1.0, 2.5}));
}

TEST_F(Encoding, NoFrameSizeThrowsBeforeAnyFile)
{
    writeFrame(1, kPalette[0]);
    EXPECT_THROW(encode(1, std::nullopt), std::runtime_error);
    EXPECT_TRUE(fs::is_empty(work / "newvideo"));
    EXPECT_TRUE(work.pauses.empty());
}

TEST_F(Encoding, AStopRequestEndsTheEncoding)
{
    writeFrame(1, kPalette[0]);
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(encode(1, FrameSize{36, 64}, stop.get_token()), JobCancelled);
    EXPECT_TRUE(work.pauses.empty());
    EXPECT_TRUE(fs::is_empty(work / "newvideo"));  // a file without its index is no video
}

// Between frames: the frames before are written, the file goes all the same.
TEST_F(Encoding, AStopRequestDuringTheFramesLeavesNoFile)
{
    for (int k = 1; k <= 30; ++k) {
        writeFrame(k, kPalette[k % 12]);
    }
    std::stop_source stop;
    int calls = 0;
    clock = [&] {
        if (++calls == 10) {
            stop.request_stop();
        }
        return std::chrono::steady_clock::now();
    };
    EXPECT_THROW(encode(30, FrameSize{36, 64}, stop.get_token()), JobCancelled);
    EXPECT_GT(calls, 5);
    EXPECT_TRUE(fs::is_empty(work / "newvideo"));
    EXPECT_TRUE(work.pauses.empty());
}

// Frames 1 to 3 are names of one file, 4 and 5 of another, 6 is a byte copy of 5 and 7 a
// copy of 1: each file is read once, only when its name differs from the frame before's,
// and a copy with the bytes of the frame before is not decoded again.
TEST_F(Encoding, TheReaderReadsEachRunsFileOnce)
{
    const fs::path newpics = work / "newpics";
    writeFrame(1, kPalette[0]);
    writeFrame(4, kPalette[1]);
    for (const auto& [link, file] : {std::pair{2, 1}, {3, 1}, {5, 4}}) {
        fs::create_hard_link(newpics / (std::to_string(file) + ".png"),
                             newpics / (std::to_string(link) + ".png"));
    }
    fs::copy_file(newpics / "4.png", newpics / "6.png");
    fs::copy_file(newpics / "1.png", newpics / "7.png");
    std::map<std::string, int> reads;
    FrameFileReader reader(newpics.string(),
                           [&reads](const std::string& path, std::vector<unsigned char>& bytes) {
                               ++reads[fs::path(path).filename().string()];
                               return readWholeFile(path, bytes);
                           });

    std::vector<cv::Mat> frames;
    for (int k = 1; k <= 7; ++k) {
        frames.push_back(reader.read(k));
        ASSERT_FALSE(frames.back().empty()) << k;
    }

    EXPECT_EQ(reads,
              (std::map<std::string, int>{{"1.png", 1}, {"4.png", 1}, {"6.png", 1}, {"7.png", 1}}));
    const int decodedAs[] = {1, 1, 1, 4, 4, 4, 7};  // the frame whose decoding each one shares
    for (int k = 1; k <= 7; ++k) {
        EXPECT_EQ(frames[k - 1].data, frames[decodedAs[k - 1] - 1].data) << k;
    }
    EXPECT_NE(frames[6].data, frames[0].data);
    EXPECT_TRUE(near(cv::mean(frames[6]), kPalette[0]));
    EXPECT_TRUE(near(cv::mean(frames[3]), kPalette[1]));
}

// What every player and browser asks for: H.264 High in yuv420p, BT.709, 25 fps, N frames
// lasting N/25 s from time 0, the index before the frames.
TEST_F(Encoding, TheVideoIsH264HighWithItsIndexAtTheFront)
{
    const int colourOf[] = {0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
    for (int k = 1; k <= 20; ++k) {
        writeFrame(k, kPalette[colourOf[k - 1]]);
    }

    encode(20);

    const VideoFacts result = readVideo(video());
    EXPECT_EQ(result.codec, "h264");
    EXPECT_EQ(result.profile, "High");
    EXPECT_EQ(result.pixelFormat, "yuv420p");
    EXPECT_EQ(result.colourSpace, "bt709");
    EXPECT_DOUBLE_EQ(result.framesPerSecond, 25.0);
    EXPECT_EQ(result.frames, 20);
    EXPECT_DOUBLE_EQ(result.seconds, 0.8);
    EXPECT_DOUBLE_EQ(result.startSeconds, 0.0);
    ASSERT_EQ(result.frameSeconds.size(), 20u);
    for (int k = 0; k < 20; ++k) {
        EXPECT_NEAR(result.frameSeconds[k], k / 25.0, 1e-9) << "frame " << k + 1;
    }
    EXPECT_TRUE(indexBeforeFrames(result)) << ::testing::PrintToString(result.boxes);
    EXPECT_EQ(work.err.str(), "");
}

// libx264 writes the options it ran with into the stream: slides get the light motion
// analysis; blended frames of still pictures whole-pixel motion only, B-frames for every blend
// of a crossfade and their own rate control; zoomed frames a light sub-pixel refinement with
// B-frames at even steps.
TEST_F(Encoding, EachKindOfFramesGetsItsOwnAnalysis)
{
    const struct {
        const char* name;
        EncoderSettings settings;
        std::vector<std::string> options;
    } cases[] = {
        {"slides", EncoderSettings{}, {" me=dia ", " subme=0 ", " ref=1 "}},
        {"blended",
         forBlendedFrames(EncoderSettings{}),
         {" me=dia ", " subme=0 ", " bframes=12 ", " b_adapt=0 ", " qcomp=0.80 "}},
        {"zoomed",
         forZoomedFrames(EncoderSettings{}),
         {" me=dia ", " subme=1 ", " trellis=1 ", " bframes=3 ", " b_adapt=0 "}},
    };
    for (int k = 1; k <= 3; ++k) {
        writeFrame(k, kPalette[k]);
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settings = c.settings;
        encode(3);
        const std::string bytes = readAll(video());
        ASSERT_NE(bytes.find("x264 - core"), std::string::npos);
        for (const std::string& option : c.options) {
            EXPECT_NE(bytes.find(option), std::string::npos) << option;
        }
    }
}

// H.264 in 4:2:0 takes only even sizes: an odd column and row are left out.
TEST_F(Encoding, AnOddFrameSizeLosesItsLastColumnAndRow)
{
    for (int k = 1; k <= 3; ++k) {
        writeFrame(k, kPalette[k], {35, 63});
    }
    encode(3, FrameSize{35, 63});
    const VideoFacts result = readVideo(video());
    EXPECT_EQ(result.size, cv::Size(34, 62));
    ASSERT_EQ(result.meanColours.size(), 3u);
    for (int k = 1; k <= 3; ++k) {
        EXPECT_TRUE(near(result.meanColours[k - 1], kPalette[k])) << "frame " << k;
    }
}

// Without libx264 (here: an encoder name FFmpeg does not know) the same code writes MPEG-4
// Part 2 at a fixed quantiser, tagged with the level of its frame size, and says so once.
TEST_F(Encoding, WithoutTheEncoderMpeg4StandsInAndSaysSoOnce)
{
    settings.encoder = "no-such-encoder";
    for (int k = 1; k <= 12; ++k) {
        writeFrame(k, kPalette[k - 1]);
    }

    encode(12);

    const VideoFacts result = readVideo(video());
    EXPECT_EQ(result.codec, "mpeg4");
    EXPECT_EQ(result.profile, "Simple Profile");
    EXPECT_EQ(result.level, 1);
    EXPECT_EQ(result.frames, 12);
    EXPECT_DOUBLE_EQ(result.seconds, 12 / 25.0);
    EXPECT_TRUE(indexBeforeFrames(result));
    ASSERT_EQ(result.meanColours.size(), 12u);
    for (int k = 1; k <= 12; ++k) {
        EXPECT_TRUE(near(result.meanColours[k - 1], kPalette[k - 1])) << "frame " << k;
    }
    EXPECT_EQ(work.err.str(),
              "vexilo: FFmpeg's libraries have no no-such-encoder encoder: the video is MPEG-4 "
              "Part 2 (mpeg4), which browsers do not play\n");
    EXPECT_EQ(work.pauses, (std::vector<double>{1.0, 2.5}));
}

TEST(Mpeg4Level, TheLowestLevelThatHoldsTheFrames)
{
    constexpr int simple = 0;
    constexpr int main = 3;
    struct Case {
        FrameSize size;
        Mpeg4Level level;
    };
    const Case cases[] = {
        {{36, 64}, {simple, 1}},    {{176, 144}, {simple, 2}}, {{352, 288}, {simple, 3}},
        {{640, 480}, {simple, 4}},  {{720, 576}, {simple, 5}}, {{1280, 720}, {simple, 6}},
        {{720, 1280}, {simple, 6}}, {{1080, 1920}, {main, 4}}, {{1920, 1080}, {main, 4}},
        {{2160, 3840}, {main, 4}},
    };
    for (const Case& c : cases) {
        const Mpeg4Level level = mpeg4LevelFor(c.size, 25);
        EXPECT_EQ(level, c.level) << c.size.width << " x " << c.size.height << ": " << level.profile
                                  << "/" << level.level;
    }
}

namespace {

// The bar values written and whether each came as a pair: bar, then its text.
std::vector<int> progressValues(const std::vector<std::string>& writes)
{
    std::vector<int> values;
    for (std::size_t i = 0; i < writes.size(); ++i) {
        EXPECT_EQ(writes[i].rfind("prog1=", 0), 0u) << writes[i];
        const int value = std::stoi(writes[i].substr(6));
        values.push_back(value);
        EXPECT_LT(i + 1, writes.size());
        if (i + 1 < writes.size()) {
            EXPECT_EQ(writes[++i], "lprog1=" + progressText(value));
        }
    }
    return values;
}

}  // namespace

// With a clock that moves 250 ms a frame, every whole percent from 71 to 99 is shown once, in
// order, each as the bar's value and then its text.
TEST_F(Encoding, TheProgressFollowsTheFramesFrom70To99)
{
    for (int k = 1; k <= 58; ++k) {
        writeFrame(k, kPalette[k % 12]);
    }
    auto now = std::chrono::steady_clock::time_point();
    clock = [&now] { return now += std::chrono::milliseconds(250); };

    encode(58);

    std::vector<int> expected;
    for (int percent = 71; percent <= 99; ++percent) {
        expected.push_back(percent);
    }
    EXPECT_EQ(progressValues(status.writes), expected);
}

TEST(EncodingProgress, WritesAtMostEvery200MsAndOnlyANewPercent)
{
    RecordingStatus status;
    auto now = std::chrono::steady_clock::time_point();
    EncodingProgress progress(status, 29, [&now] { return now; });

    now += std::chrono::milliseconds(199);
    progress.framesDone(1);  // 71: too soon after the start
    EXPECT_TRUE(status.writes.empty());
    now += std::chrono::milliseconds(1);
    progress.framesDone(2);  // 72: written, 200 ms after the start
    progress.framesDone(3);  // 73: too soon after 72
    now += std::chrono::milliseconds(500);
    progress.framesDone(3);  // 73: written
    progress.framesDone(4);  // 74: too soon after 73
    now += std::chrono::milliseconds(200);
    progress.framesDone(4);  // 74: written
    now += std::chrono::seconds(1);
    progress.framesDone(4);   // 74 is on view already
    progress.framesDone(29);  // 99: written

    EXPECT_EQ(progressValues(status.writes), (std::vector<int>{72, 73, 74, 99}));
}

TEST(EncodingProgress, ABigFrameCountMovesByWholePercents)
{
    RecordingStatus status;
    auto now = std::chrono::steady_clock::time_point();
    EncodingProgress progress(status, 1'000'000'000'000LL,
                              [&now] { return now += std::chrono::seconds(1); });
    progress.framesDone(1);
    progress.framesDone(34'482'758'621LL);  // just over 1 / 29
    progress.framesDone(999'999'999'999LL);
    progress.framesDone(1'000'000'000'000LL);
    EXPECT_EQ(progressValues(status.writes), (std::vector<int>{71, 98, 99}));
}

// The frames to come, each at the average cost of those done.
TEST(EncodingTimeLeft, IsTheTimeTakenPerFrameDoneForEachFrameToCome)
{
    using std::chrono::milliseconds;
    struct Case {
        milliseconds elapsed;
        long long k;
        long long frameCount;
        long long left;
    };
    for (const Case& c : {
             Case{milliseconds(10'000), 25, 100, 30},
             Case{milliseconds(75'000), 1800, 90'000, 3675},  // an hour's video at 2 %
             Case{milliseconds(10'000), 100, 100, 0},
             Case{milliseconds(1500), 1, 4, 5},  // 4.5 s, to the nearest
             Case{milliseconds(1400), 1, 4, 4},  // 4.2 s
             Case{milliseconds(0), 1, 4, 0},
         }) {
        EXPECT_EQ(encodingTimeLeft(c.elapsed, c.k, c.frameCount), c.left)
            << c.elapsed.count() << " ms for " << c.k << " of " << c.frameCount;
    }
}

// The time left waits out the encoder's first frames, then comes at most once a second,
// beside the bar's values, which it leaves as they were.
TEST(EncodingProgress, TellsTheTimeLeftFromFiveSecondsOnAtMostOnceASecond)
{
    RecordingStatus status;
    auto now = std::chrono::steady_clock::time_point();
    EncodingProgress progress(status, 1000, [&now] { return now; });

    now += std::chrono::milliseconds(4999);
    progress.framesDone(100);  // 72 %, too early for the time left
    EXPECT_TRUE(status.timesLeft.empty());
    now += std::chrono::milliseconds(1);
    progress.framesDone(100);  // 5 s for 100 of 1000 frames: 45 s left
    now += std::chrono::milliseconds(999);
    progress.framesDone(110);  // too soon after
    now += std::chrono::milliseconds(1);
    progress.framesDone(120);  // 6 s for 120: 44 s left
    now += std::chrono::seconds(10);
    progress.framesDone(1000);

    EXPECT_EQ(status.timesLeft, (std::vector<long long>{45, 44, 0}));
    EXPECT_EQ(progressValues(status.writes), (std::vector<int>{72, 73, 99}));
}

// Each distinct picture is converted once; a frame written again is the same picture.
TEST(VideoFileWriter, AFrameWrittenAgainShowsThePictureBefore)
{
    TempWorkFolder work;
    const fs::path file = work / "again.mp4";
    {
        VideoFileWriter writer(file.string(), FrameSize{36, 64}, 25);
        writer.write(cv::Mat(64, 36, CV_8UC3, kPalette[0]));
        for (int k = 0; k < 4; ++k) {
            writer.writeAgain();
        }
        writer.write(cv::Mat(64, 36, CV_8UC3, kPalette[1]));
        writer.writeAgain();
        EXPECT_EQ(writer.framesWritten(), 7);
        writer.finish();
    }
    const VideoFacts result = readVideo(file);
    ASSERT_EQ(result.meanColours.size(), 7u);
    for (int k = 0; k < 7; ++k) {
        EXPECT_TRUE(near(result.meanColours[k], kPalette[k < 5 ? 0 : 1])) << "frame " << k + 1;
    }
}

// Destroyed before finish(), the writer closes a file that opens as no video.
TEST(VideoFileWriter, AWriterNotFinishedLeavesNoVideo)
{
    TempWorkFolder work;
    const fs::path file = work / "unfinished.mp4";
    {
        VideoFileWriter writer(file.string(), FrameSize{36, 64}, 25);
        writer.write(cv::Mat(64, 36, CV_8UC3, kPalette[0]));
    }
    EXPECT_TRUE(fs::exists(file));
    EXPECT_EQ(videoFault(file.string(), 1),
              "the video " + file.string() + " is not whole: no video reader opens it");
}
