#include "app/console_job.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "console_job_support.h"
#include "support/recording_status.h"

namespace fs = std::filesystem;

namespace {

class ConsoleJob : public SmallJobFolder {
protected:
    int run(const std::string& musicpath = "")
    {
        return runConsoleJob({3, pics.string(), musicpath, 1}, work.env());
    }
};

TEST_F(ConsoleJob, PrintsEveryStatusTextAndEndsWithZeroWhenTheVideoIsMade)
{
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(withoutEncodingProgressLines(work.out.str()), printedStatus(fullStatusSequence(false)));
    EXPECT_EQ(work.err.str(), "");
    EXPECT_TRUE(fs::is_regular_file(work / "newvideo" / "finalcut.mp4"));
}

TEST_F(ConsoleJob, AStoppedJobEndsWithOneAndItsReasonOnce)
{
    std::ofstream(pics / "notes.txt") << "not a picture";

    EXPECT_EQ(run(), 1);
    EXPECT_EQ(work.out.str(), printedStatus(firstRows(9)));  // up to "图片处理~"
    const std::string err = work.err.str();
    EXPECT_EQ(err.find("vexilo: the job stopped:"), 0u) << err;
    EXPECT_NE(err.find("notes.txt"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

TEST_F(ConsoleJob, MusicThatCannotBeAddedEndsWithOneAndSaysTheVideoHasNone)
{
    std::ofstream(work / "song.mp3") << "no ffmpeg in this working folder to add it";

    const std::string song = (work / "song.mp3").string();

    EXPECT_EQ(run(song), 1);
    EXPECT_EQ(withoutEncodingProgressLines(work.out.str()),
              "musicpath=" + song + "\n" +
                  printedStatus(fullStatusSequence(true, "添加音乐失败~")));
    const std::string err = work.err.str();
    EXPECT_NE(err.find("vexilo: adding the music failed:"), std::string::npos) << err;
    EXPECT_NE(err.find("vexilo: the video was made without its music: " +
                       (work / "newvideo" / "finalcut.mp4").string()),
              std::string::npos)
        << err;
    EXPECT_TRUE(fs::is_regular_file(work / "newvideo" / "finalcut.mp4"));
}

}  // namespace
