// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/console_job.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <QProcess>

#include <gtest/gtest.h>

#include "base/cancellation.h"
#include "console_job_support.h"
#include "support/child_processes.h"
#include "support/fixed_clock.h"
#include "support/recording_status.h"
#include "support/test_files.h"
#include "support/unprivileged.h"

namespace fs = std::filesystem;

namespace {

class ConsoleJob : public SmallJobFolder {
protected:
    JobEnvironment env()
    {
        JobEnvironment env = work.env();
        env.now = madeAt;
        return env;
    }
    int run(const std::string& musicpath = "")
    {
        return runConsoleJob({3, pics.string(), musicpath, 1}, env());
    }

    // Where a video made at madeAt() is kept.
    std::string kept() const { return work.str() + "/videos/2026-12-16 14.30.05.mp4"; }
};

// The last line on standard output says where the video is kept, for the user and for scripts.
TEST_F(ConsoleJob, PrintsEveryStatusTextThenThePathOfTheKeptVideoAndEndsWithZero)
{
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(withoutEncodingProgressLines(work.out.str()),
              printedStatus(fullStatusSequence(false)) + kept() + "\n");
    EXPECT_EQ(work.err.str(), "");
    EXPECT_TRUE(fs::equivalent(kept(), work / "newvideo" / "finalcut.mp4"));
}

// The files passed over are named once, on standard error; the status lines are a plain job's.
TEST_F(ConsoleJob, NamesTheFilesPassedOverInOneLineOnStandardError)
{
    writeBytes(pics / "IMG_0001.AAE", "<plist/>");
    writeBytes(pics / "IMG_0002.MOV", std::string("\0\0\0\x14"
                                                  "ftypqt  \0\0\0\0qt  ",
                                                  20));
    EXPECT_EQ(run(), 0) << work.err.str();
    EXPECT_EQ(withoutEncodingProgressLines(work.out.str()),
              printedStatus(fullStatusSequence(false)) + kept() + "\n");
    EXPECT_EQ(work.err.str(),
              "passed over 2 files that are not pictures: IMG_0001.AAE, IMG_0002.MOV\n");
}

TEST_F(ConsoleJob, WithMusicThePathPrintedLastIsThatOfTheKeptVideoWithMusic)
{
    fs::create_symlink("/usr/bin/ffmpeg", work / "ffmpeg");
    const std::string song = (work / "song.mp3").string();
    ASSERT_EQ(
        QProcess::execute("/usr/bin/ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "sine=duration=5",
                                              QString::fromStdString(song)}),
        0);
    JobEnvironment env = this->env();
    // The product's pauses give ffmpeg its time; here the test waits for it instead.
    env.pause = [](double seconds) {
        if (seconds == 2.5) {
            waitForChildProcesses();
        }
    };

    ASSERT_EQ(runConsoleJob({3, pics.string(), song, 1}, env), 0) << work.err.str();
    const std::string out = work.out.str();
    EXPECT_TRUE(out.ends_with("\n当前进度100%\n" + kept() + "\n")) << out;
    EXPECT_TRUE(fs::equivalent(kept(), work / "newvideo" / "final.mp4"));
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

// A stop in the end pause, once the video is whole: the video is kept, the line on standard
// error says so, and its path is still the last line on standard output; the status is 1,
// which the signal's 128 + its number replaces.
TEST_F(ConsoleJob, AStopOnceTheVideoIsWholePrintsTheKeptPathLastAndEndsWithOne)
{
    std::stop_source stop;
    JobEnvironment env = this->env();
    env.stop = stop.get_token();
    int seen = 0;
    env.pause = [&](double seconds) {
        if (seconds == 2.5 && ++seen == 2) {
            stop.request_stop();
        }
        throwIfStopped(env.stop);
    };

    EXPECT_EQ(runConsoleJob({3, pics.string(), "", 1}, env), 1);

    EXPECT_EQ(withoutEncodingProgressLines(work.out.str()),
              printedStatus(firstRows(17)) + kept() + "\n");
    EXPECT_EQ(work.err.str(),
              "vexilo: the job was stopped; its finished video is kept: " + kept() + "\n");
    EXPECT_TRUE(fs::equivalent(kept(), work / "newvideo" / "finalcut.mp4"));
}

// A stop while ffmpeg cuts the music: the silent video is kept, and its path is the last
// line on standard output.
TEST_F(ConsoleJob, AStopWhileTheMusicIsCutPrintsThePathOfTheSilentVideoLast)
{
    const fs::path started = work / "cut-started";
    writeBytes(work / "ffmpeg", "#!/bin/sh\ntouch '" + started.string() + "'\nexec sleep 30\n");
    fs::permissions(work / "ffmpeg", fs::perms::owner_exec, fs::perm_options::add);
    const std::string song = (work / "song.mp3").string();
    writeBytes(song, "music");
    std::stop_source stop;
    JobEnvironment env = this->env();
    env.stop = stop.get_token();
    env.pause = [&](double) { throwIfStopped(env.stop); };
    std::thread stopper([&] {
        for (int waited = 0; !fs::exists(started) && waited < 3000; ++waited) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        stop.request_stop();
    });

    const int exitCode = runConsoleJob({3, pics.string(), song, 1}, env);
    stopper.join();

    EXPECT_EQ(exitCode, 1);
    EXPECT_TRUE(work.out.str().ends_with("开始添加音乐~\n" + kept() + "\n")) << work.out.str();
    EXPECT_EQ(work.err.str(),
              "vexilo: the job was stopped before its music was added; its video without music "
              "is kept: " +
                  kept() + "\n");
    EXPECT_TRUE(fs::equivalent(kept(), work / "newvideo" / "finalcut.mp4"));
    waitForChildProcesses(work / "ffmpeg");
}

// The video without its music is kept, and its path is the last line on standard output, as
// for any kept video; the reason goes to standard error.
TEST_F(ConsoleJob, MusicThatCannotBeAddedEndsWithOneAndSaysTheVideoHasNone)
{
    std::ofstream(work / "song.mp3") << "no ffmpeg in this working folder to add it";

    const std::string song = (work / "song.mp3").string();

    EXPECT_EQ(run(song), 1);
    EXPECT_EQ(withoutEncodingProgressLines(work.out.str()),
              "musicpath=" + song + "\n" +
                  printedStatus(fullStatusSequence(true, "添加音乐失败~")) + kept() + "\n");
    const std::string err = work.err.str();
    EXPECT_NE(err.find("vexilo: adding the music failed:"), std::string::npos) << err;
    EXPECT_NE(err.find("vexilo: the video was made without its music: " + kept() + "\n"),
              std::string::npos)
        << err;
    EXPECT_TRUE(fs::equivalent(kept(), work / "newvideo" / "finalcut.mp4"));
}

// A working folder the job cannot write in stops where the set-up is shown, the status line
// printed as the window shows it, and says why.
TEST_F(ConsoleJob, AWorkingFolderWhereTheLockFileCannotBeMadePrintsTheSettingUpAndWhy)
{
    fs::permissions(work.path(), fs::perms::owner_write, fs::perm_options::remove);
    int exitCode = 0;

    runUnprivileged([&] { exitCode = run(); });
    fs::permissions(work.path(), fs::perms::owner_write, fs::perm_options::add);

    EXPECT_EQ(exitCode, 1);
    EXPECT_EQ(work.out.str(),
              printedStatus({"prog1=10", "lprog1=当前进度10%", "alertx=设置文件夹 ~"}));
    const std::string err = work.err.str();
    EXPECT_EQ(err.find("vexilo: the job stopped: cannot make the lock file " + work.str()), 0u)
        << err;
    EXPECT_EQ(entryNames(work.path()), (std::vector<std::string>{"backpic.png", "pics"}));
}

}  // namespace
