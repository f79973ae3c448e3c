// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/console_job.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <QProcess>

#include <gtest/gtest.h>

#include "console_job_support.h"
#include "support/child_processes.h"
#include "support/recording_status.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

class ConsoleJob : public SmallJobFolder {
protected:
    int run(const std::string& musicpath = "")
    {
        return runConsoleJob({3, pics.string(), musicpath, 1}, work.env());
    }
};

// The last line on standard output says where the video is, for the user and for scripts.
TEST_F(ConsoleJob, PrintsEveryStatusTextThenThePathOfTheVideoAndEndsWithZero)
{
    EXPECT_EQ(run(), 0);
    const std::string video = (work / "newvideo" / "finalcut.mp4").string();
    EXPECT_EQ(withoutEncodingProgressLines(work.out.str()),
              printedStatus(fullStatusSequence(false)) + video + "\n");
    EXPECT_EQ(work.err.str(), "");
    EXPECT_TRUE(fs::is_regular_file(video));
}

TEST_F(ConsoleJob, WithMusicThePathPrintedLastIsThatOfTheVideoWithMusic)
{
    fs::create_symlink("/usr/bin/ffmpeg", work / "ffmpeg");
    const std::string song = (work / "song.mp3").string();
    ASSERT_EQ(
        QProcess::execute("/usr/bin/ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "sine=duration=5",
                                              QString::fromStdString(song)}),
        0);
    JobEnvironment env = work.env();
    // The product's pauses give ffmpeg its time; here the test waits for it instead.
    env.pause = [](double seconds) {
        if (seconds == 2.5) {
            waitForChildProcesses();
        }
    };

    ASSERT_EQ(runConsoleJob({3, pics.string(), song, 1}, env), 0) << work.err.str();
    const std::string video = (work / "newvideo" / "final.mp4").string();
    const std::string out = work.out.str();
    EXPECT_TRUE(out.ends_with("\n当前进度100%\n" + video + "\n")) << out;
    EXPECT_TRUE(fs::is_regular_file(video));
}

// Started in a folder that was never prepared (a terminal's home folder, say), the job
// would clear its folders and then stop at the missing template: it says how to get a
// prepared folder instead, and touches nothing.
TEST_F(ConsoleJob, AFolderWithoutTheTemplateRunsNoJobAndTellsHowToGetAPreparedOne)
{
    fs::remove(work / "backpic.png");
    fs::create_directories(work / "newvideo");
    writeBytes(work / "newvideo" / "finalcut.mp4", "the last video");

    EXPECT_EQ(run(), 1);
    EXPECT_EQ(work.out.str(), "");
    const std::string err = work.err.str();
    EXPECT_EQ(err.find("vexilo: " + work.str() + " is no prepared working folder"), 0u) << err;
    for (const char* hint : {"backpic.png", "--user-folder", "--working-folder"}) {
        EXPECT_NE(err.find(hint), std::string::npos) << hint << " in " << err;
    }
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(entryNames(work.path()), (std::vector<std::string>{"newvideo", "pics"}));
    EXPECT_EQ(readAll(work / "newvideo" / "finalcut.mp4"), "the last video");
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
    EXPECT_EQ(
        withoutEncodingProgressLines(work.out.str()),
        "musicpath=" + song + "\n" + printedStatus(fullStatusSequence(true, "添加音乐失败~")));
    const std::string err = work.err.str();
    EXPECT_NE(err.find("vexilo: adding the music failed:"), std::string::npos) << err;
    EXPECT_NE(err.find("vexilo: the video was made without its music: " +
                       (work / "newvideo" / "finalcut.mp4").string()),
              std::string::npos)
        << err;
    EXPECT_TRUE(fs::is_regular_file(work / "newvideo" / "finalcut.mp4"));
}

}  // namespace
