// SPDX-License-Identifier: GPL-3.0-or-later

#include <chrono>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "base/child_process.h"
#include "base/frame_size.h"
#include "support/temp_work_folder.h"
#include "video/video_check.h"
#include "video/video_file_writer.h"

namespace fs = std::filesystem;

namespace {

void writeVideo(const fs::path& file, int frames, bool finished = true)
{
    VideoFileWriter writer(file.string(), FrameSize{32, 16}, 25);
    for (int k = 0; k < frames; ++k) {
        writer.write(cv::Mat(16, 32, CV_8UC3, cv::Scalar(k * 20, 90, 9)));
    }
    if (finished) {
        writer.finish();
    }
}

}  // namespace

TEST(VideoCheck, CountsTheWholeFramesOfTheVideoStream)
{
    TempWorkFolder work;
    writeVideo(work / "seven.mp4", 7);
    writeVideo(work / "none.mp4", 0);
    writeVideo(work / "unfinished.mp4", 7, false);
    std::ofstream(work / "notes.mp4") << "no video";

    EXPECT_EQ(storedFrameCount((work / "seven.mp4").string()), 7);
    // A video of no frames shows no video stream: only its size tells it was written.
    EXPECT_EQ(storedFrameCount((work / "none.mp4").string()), std::nullopt);
    EXPECT_EQ(storedFrameCount((work / "unfinished.mp4").string()), std::nullopt);
    EXPECT_EQ(storedFrameCount((work / "notes.mp4").string()), std::nullopt);
    EXPECT_EQ(storedFrameCount((work / "missing.mp4").string()), std::nullopt);
}

TEST(VideoCheck, SaysWhyAFileIsNoWholeVideo)
{
    TempWorkFolder work;
    writeVideo(work / "seven.mp4", 7);
    writeVideo(work / "none.mp4", 0);
    // The index comes first: a file cut within its frames still opens, one cut within its
    // index does not.
    fs::copy_file(work / "seven.mp4", work / "cut.mp4");
    fs::resize_file(work / "cut.mp4", fs::file_size(work / "cut.mp4") - 1);
    fs::copy_file(work / "seven.mp4", work / "headless.mp4");
    fs::resize_file(work / "headless.mp4", 100);
    std::ofstream(work / "empty.mp4");
    std::ofstream(work / "notes.mp4") << "no video";
    struct Case {
        const char* file;
        long long frames;
        std::string fault;  // after "the video <path> "; empty when whole
    };
    const Case cases[] = {
        {"seven.mp4", 7, ""},
        {"seven.mp4", 8, "is not whole: it holds 7 frames, not 8"},
        {"cut.mp4", 7, "is not whole: it holds 6 frames, not 7"},
        {"headless.mp4", 7, "is not whole: no video reader opens it"},
        {"none.mp4", 7, "is not whole: no video reader opens it"},
        {"none.mp4", 0, ""},
        {"notes.mp4", 1, "is not whole: no video reader opens it"},
        {"empty.mp4", 7, "is empty"},
        {"missing.mp4", 7, "was not made"},
        {"notes.mp4", 0, ""},
        {"empty.mp4", 0, "is empty"},
        {"missing.mp4", 0, "was not made"},
    };
    for (const Case& c : cases) {
        const std::string path = (work / c.file).string();
        EXPECT_EQ(videoFault(path, c.frames),
                  c.fault.empty() ? "" : "the video " + path + " " + c.fault)
            << c.file << ", " << c.frames << " frames";
    }
}

// The merged video holds music too: only the frames count.
TEST(VideoCheck, OnlyTheVideoStreamCounts)
{
    TempWorkFolder work;
    writeVideo(work / "seven.mp4", 7);
    // Three seconds of silence as raw samples, which every build of ffmpeg reads (the
    // Windows build has no lavfi).
    const fs::path silence = work / "silence.raw";
    std::ofstream(silence, std::ios::binary) << std::string(3 * 8000 * 2, '\0');
    const std::string merged = (work / "merged.mp4").string();
    ChildProcess ffmpeg(
        "ffmpeg", {"-v", "error", "-i", (work / "seven.mp4").string(), "-f", "s16le", "-ar", "8000",
                   "-ac", "1", "-i", silence.string(), "-c:v", "copy", "-c:a", "aac", merged});
    ASSERT_TRUE(ffmpeg.waitForExit(std::chrono::milliseconds(-1)));
    ASSERT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.errorTail();
    EXPECT_EQ(storedFrameCount(merged), 7);
}
