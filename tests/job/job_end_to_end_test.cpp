#include <algorithm>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <opencv2/videoio.hpp>

#include "job/job_driver.h"
#include "support/recording_status.h"
#include "support/temp_work_folder.h"

namespace fs = std::filesystem;

namespace {

struct VideoFacts {
    int frames = 0;
    cv::Size size;
};

VideoFacts readVideo(const fs::path& file)
{
    cv::VideoCapture capture(file.string(), cv::CAP_FFMPEG);
    VideoFacts facts;
    cv::Mat frame;
    while (capture.read(frame)) {
        ++facts.frames;
        facts.size = frame.size();
    }
    return facts;
}

std::vector<std::string> firstRows(std::size_t count)
{
    auto rows = fullStatusSequence(false);
    rows.resize(count);
    return rows;
}

// A working folder with a 36 x 64 template and a picture folder.
class Job : public ::testing::Test {
protected:
    Job()
    {
        writeSolidPicture(work / "backpic.png", 36, 64, cv::Scalar(9, 9, 9));
        fs::create_directory(pics);
    }

    void addPictures()
    {
        writeSolidPicture(pics / "wide.jpg", 80, 45, cv::Scalar(0, 0, 255));
        writeSolidPicture(pics / "tall.png", 30, 90, cv::Scalar(0, 255, 0));
        writeSolidPicture(pics / "square.png", 50, 50, cv::Scalar(255, 0, 0));
    }

    void run(int videotime, int colorx)
    {
        mainexe({videotime, pics.string(), "", colorx}, status, work.env());
    }

    TempWorkFolder work;
    fs::path pics = work / "pics";
    RecordingStatus status;
};

}  // namespace

TEST_F(Job, MakesTheSilentVideoInBothOrientations)
{
    struct Case {
        int colorx;
        cv::Size frame;
    };
    for (const Case c : {Case{1, {36, 64}}, Case{0, {64, 36}}}) {
        SCOPED_TRACE(c.colorx);
        status.writes.clear();
        work.pauses.clear();
        if (fs::is_empty(pics)) {
            addPictures();
        }

        run(5, c.colorx);

        EXPECT_EQ(entryNames(work.path()),
                  (std::vector<std::string>{"backpic.png", "newvideo", "pics"}));
        ASSERT_EQ(entryNames(work / "newvideo"), std::vector<std::string>{"finalcut.mp4"});
        const VideoFacts video = readVideo(work / "newvideo" / "finalcut.mp4");
        EXPECT_EQ(video.frames, 125);
        EXPECT_EQ(video.size, c.frame);
        EXPECT_EQ(status.writes, fullStatusSequence(false));
        EXPECT_EQ(work.pauses, (std::vector<double>{1.0, 2.5, 2.5}));
    }
}

TEST_F(Job, ADurationOfZeroWithPicturesMakesAVideoWithoutFrames)
{
    addPictures();
    run(0, 1);
    ASSERT_EQ(entryNames(work / "newvideo"), std::vector<std::string>{"finalcut.mp4"});
    EXPECT_EQ(readVideo(work / "newvideo" / "finalcut.mp4").frames, 0);
    EXPECT_EQ(status.writes, fullStatusSequence(false));
    EXPECT_FALSE(fs::exists(work / "midpics"));
    EXPECT_FALSE(fs::exists(work / "newpics"));
}

TEST_F(Job, AnEntryThatIsNoPictureStopsTheFittingAfterThePicturesBeforeIt)
{
    addPictures();
    std::ofstream(pics / "notes.txt") << "not a picture";
    std::vector<std::string> fittedBefore;
    for (const auto& entry : fs::directory_iterator(pics)) {
        const auto name = entry.path().filename().string();
        if (name == "notes.txt") {
            break;
        }
        fittedBefore.push_back(entry.path().stem().string() + ".png");
    }
    std::sort(fittedBefore.begin(), fittedBefore.end());

    EXPECT_THROW(run(5, 1), std::runtime_error);

    EXPECT_EQ(status.writes, firstRows(9));  // ends with "图片处理~" after 30
    EXPECT_EQ(entryNames(work / "midpics"), fittedBefore);
    EXPECT_TRUE(fs::is_empty(work / "newpics"));
    EXPECT_TRUE(fs::is_empty(work / "newvideo"));
}

TEST_F(Job, AnEmptyPictureFolderStopsBeforeAnyVideo)
{
    struct Case {
        int videotime;
        std::size_t rowsWritten;  // 12: "处理完成~" after 50; 17: "生成视频，耐心等待~" after 70
    };
    for (const Case c : {Case{5, 12}, Case{1, 12}, Case{0, 17}, Case{-3, 17}}) {
        SCOPED_TRACE(c.videotime);
        status.writes.clear();

        EXPECT_THROW(run(c.videotime, 1), std::runtime_error);

        EXPECT_EQ(status.writes, firstRows(c.rowsWritten));
        for (const char* folder : {"midpics", "newpics", "newvideo"}) {
            EXPECT_TRUE(fs::is_directory(work / folder) && fs::is_empty(work / folder)) << folder;
        }
    }
}
