#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include "job/job_driver.h"
#include "support/recording_status.h"
#include "support/temp_work_folder.h"
#include "support/video_facts.h"

namespace fs = std::filesystem;

TEST(JobDriver, NoPictureFolderWritesNothingAndTouchesNoFile)
{
    TempWorkFolder work;
    fs::create_directories(work / "newvideo");
    std::ofstream(work / "newvideo" / "finalcut.mp4") << "previous result";
    RecordingStatus status;

    EXPECT_TRUE(runJob({10, "", "/music/song.mp3", 1}, status, work.env()));

    EXPECT_TRUE(status.writes.empty());
    EXPECT_EQ(entryNames(work.path()), std::vector<std::string>{"newvideo"});
    EXPECT_TRUE(fs::exists(work / "newvideo" / "finalcut.mp4"));
    EXPECT_EQ(work.out.str(), "");
    EXPECT_TRUE(work.pauses.empty());
}

TEST(JobDriver, AMissingTemplateStopsAtSettingUpWithEveryWorkFolderRemoved)
{
    TempWorkFolder work;
    fs::create_directories(work / "pictures");
    writeSolidPicture(work / "pictures" / "a.png", 8, 8, {0, 0, 255});
    for (const char* folder : {"midpics", "newpics", "newvideo"}) {
        fs::create_directories(work / folder);
        std::ofstream(work / folder / "left.png") << "left by an earlier job";
    }
    RecordingStatus status;

    EXPECT_FALSE(runJob({10, (work / "pictures").string(), "", 1}, status, work.env()));

    EXPECT_EQ(status.writes, firstRows(5));
    EXPECT_EQ(entryNames(work.path()), std::vector<std::string>{"pictures"});
    const std::string err = work.err.str();
    EXPECT_NE(err.find("backpic.png"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    // The window shows the same line when the status message is hovered.
    EXPECT_EQ(status.reasons, std::vector<std::string>{err.substr(0, err.size() - 1)});
}

TEST(JobDriver, MusicIsAnnouncedOnStandardOutputBeforeAnyStatusWrite)
{
    // Status writes land in the same log as the standard output, so their order shows.
    struct LoggedStatus : RecordingStatus {
        explicit LoggedStatus(std::ostream& log) : log(log) {}
        void setAlertx(const std::string& text) override
        {
            log << "alertx=" << text << "\n";
            RecordingStatus::setAlertx(text);
        }
        std::ostream& log;
    };
    TempWorkFolder work;
    LoggedStatus status(work.out);

    runJob({10, (work / "pictures").string(), "/my music/歌 'one'.mp3", 0}, status, work.env());

    EXPECT_EQ(work.out.str().substr(0, work.out.str().find("alertx=清理完成~")),
              "musicpath=/my music/歌 'one'.mp3\nalertx=清理文件残留~\n");
    EXPECT_EQ(status.writes, firstRows(5));
}

TEST(JobDriver, AMissingPictureFolderStopsAtPictureProcessingWithThreeEmptyFolders)
{
    TempWorkFolder work;
    writeSolidPicture(work / "backpic.png", 36, 64, {0, 0, 0});
    RecordingStatus status;

    EXPECT_FALSE(runJob({10, (work / "no pictures").string(), "", 1}, status, work.env()));

    EXPECT_EQ(status.writes, firstRows(9));
    for (const char* folder : {"midpics", "newpics", "newvideo"}) {
        EXPECT_TRUE(fs::is_directory(work / folder)) << folder;
        EXPECT_TRUE(fs::is_empty(work / folder)) << folder;
    }
    EXPECT_NE(work.err.str().find("no pictures"), std::string::npos) << work.err.str();
}

TEST(JobDriver, AStopRequestEndsTheJobQuietly)
{
    TempWorkFolder work;
    writeSolidPicture(work / "backpic.png", 36, 64, {0, 0, 0});
    std::stop_source stop;
    auto env = work.env();
    env.stop = stop.get_token();
    RecordingStatus status;
    stop.request_stop();

    EXPECT_FALSE(runJob({10, (work / "pictures").string(), "", 1}, status, env));

    EXPECT_TRUE(status.writes.empty());
    EXPECT_EQ(entryNames(work.path()), std::vector<std::string>{"backpic.png"});
    EXPECT_EQ(work.err.str(), "");
    EXPECT_TRUE(status.reasons.empty());
}

// 2147483647 seconds: the schedule is made at once and the job stops at the disk check,
// before any frame file, saying why.
TEST(JobDriver, TheLongestDurationStopsAtTheDiskCheck)
{
    TempWorkFolder work;
    writeSolidPicture(work / "backpic.png", 36, 64, {0, 0, 0});
    fs::create_directories(work / "pictures");
    for (const char* name : {"a.png", "b.png"}) {
        writeSolidPicture(work / "pictures" / name, 8, 8, {0, 0, 255});
    }
    RecordingStatus status;

    EXPECT_FALSE(runJob({INT_MAX, (work / "pictures").string(), "", 1}, status, work.env()));

    EXPECT_EQ(status.writes, firstRows(13));  // ends with "源文件生成~"
    EXPECT_TRUE(fs::is_empty(work / "newpics"));
    EXPECT_NE(work.err.str().find("not enough free disk space"), std::string::npos)
        << work.err.str();
}

// Only the template's header counts: a template cut off after it still sets the frame size.
TEST(JobDriver, ATemplateDamagedAfterItsHeaderSetsTheFrameSize)
{
    TempWorkFolder work;
    cv::Mat noise(64, 36, CV_8UC3);
    cv::randu(noise, cv::Scalar::all(0), cv::Scalar::all(256));
    std::vector<unsigned char> png;
    ASSERT_TRUE(cv::imencode(".png", noise, png));
    std::ofstream(work / "backpic.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size() / 2));
    fs::create_directories(work / "pictures");
    writeSolidPicture(work / "pictures" / "a.png", 8, 8, {0, 0, 255});
    RecordingStatus status;

    EXPECT_TRUE(runJob({1, (work / "pictures").string(), "", 0}, status, work.env()))
        << work.err.str();

    const VideoFacts video = readVideo(work / "newvideo" / "finalcut.mp4");
    ASSERT_GT(video.frames, 0);
    EXPECT_EQ(video.size, cv::Size(64, 36));  // landscape: the template turned
}
