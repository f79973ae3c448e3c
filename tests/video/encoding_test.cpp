#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <stop_token>

#include <gtest/gtest.h>

#include "base/cancellation.h"
#include "base/file_helpers.h"
#include "pictures/fitting.h"
#include "support/temp_work_folder.h"
#include "support/video_facts.h"
#include "video/encoding.h"
#include "video/frame_reader.h"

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
        encodeVideo((work / "newpics").string(), video().string(), frames, 25, frameSize,
                    [this](double seconds) {
                        work.pauses.push_back(seconds);
                        if (onPause) {
                            onPause(seconds);
                        }
                    },
                    stop);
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

// A disk that is full takes no byte of the video: the writer does not open.
TEST_F(Encoding, AVideoFileThatTakesNoByteStopsBeforeAnyFrame)
{
    writeFrame(1, kPalette[0]);
    fs::create_symlink("/dev/full", video());
    EXPECT_EQ(failureOf(1), "cannot write the video " + video().string());
    EXPECT_TRUE(fs::is_empty(work / "newvideo"));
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
        {"cut to half its size",
         [](const fs::path& file) { fs::resize_file(file, fs::file_size(file) / 2); },
         "is not whole: no video reader opens it"},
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
