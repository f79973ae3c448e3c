// SPDX-License-Identifier: GPL-3.0-or-later

// The stage's runs, waits and endings, with stand-in ffmpeg scripts that log and misbehave
// on purpose.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>
#include <QProcess>

#include "base/cancellation.h"
#include "soundtrack_support.h"
#include "support/test_files.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const std::string kMusic = "/no such folder/我的 'best' \"歌\" 曲.mp3";
const std::string kCutWrites = "printf cut > \"$out\"";
// The stand-in's merge leaves what a real one does: the silent video's frames with sound.
const std::string& kMergeWrites = kMergeWithSound;
// A merge that copies the silent video (its second argument) and adds no sound: a whole
// video of the silent video's frames, yet no video with music.
const std::string kMergeCopiesTheSilentVideo =
    "cp \"$2\" \"$out.part\" && mv \"$out.part\" \"$out\"";
const std::string kHangs = "echo $$ > \"$pidfile\"; exec sleep 30";
const std::vector<double> kPausesOfQuickRuns{1.0, 2.5, 4.0, 2.5};

void writeSilentVideo(const SoundtrackStage& stage)
{
    makeSilentVideo(stage.videopath(), 2);
}

std::vector<std::string> cutRun(const SoundtrackStage& stage, const std::string& codec)
{
    const std::string cut = stage.newvideodir() + "/output.mp3";
    return {"-i", kMusic, "-ss", "00:00:00", "-t", "11", "-acodec", codec, cut};
}

std::vector<std::string> mergeRun(const SoundtrackStage& stage)
{
    const std::string folder = stage.newvideodir();
    return {"-i",
            folder + "/finalcut.mp4",
            "-i",
            folder + "/output.mp3",
            "-c:v",
            "copy",
            "-c:a",
            "aac",
            "-strict",
            "experimental",
            "-movflags",
            "+faststart",
            folder + "/final.mp4"};
}

struct CutCase {
    const char* name;
    std::string cutBody;
    bool cutAgain;
};

void PrintTo(const CutCase& c, std::ostream* os)
{
    *os << c.name;
}

class SoundtrackRuns : public testing::TestWithParam<CutCase> {};

}  // namespace

TEST_P(SoundtrackRuns, CutThenMergeWithTheirArgumentListsAndPauses)
{
    const CutCase& c = GetParam();
    SoundtrackStage stage;
    writeStandInFfmpeg(stage.work, c.cutBody, kMergeWrites);
    writeSilentVideo(stage);

    EXPECT_EQ(stage.run(10, kMusic), SoundtrackOutcome::merged);

    std::vector<std::vector<std::string>> expected{cutRun(stage, "copy")};
    if (c.cutAgain) {
        expected.push_back(cutRun(stage, "libmp3lame"));
    }
    expected.push_back(mergeRun(stage));
    EXPECT_EQ(loggedRuns(stage.work), expected);
    EXPECT_EQ(stage.work.pauses, kPausesOfQuickRuns);
    EXPECT_EQ(stage.status.writes,
              (std::vector<std::string>{"alertx=开始添加音乐~", "alertx=添加完成~"}));
    EXPECT_EQ(entryNames(stage.newvideodir()), std::vector<std::string>{"final.mp4"});
    EXPECT_EQ(stage.work.out.str(), "");
}

// The stand-in, like ffmpeg, will not overwrite a file left by the first cut.
INSTANTIATE_TEST_SUITE_P(
    Cuts, SoundtrackRuns,
    testing::Values(
        CutCase{"CopyingCutSucceeds", kCutWrites, false},
        CutCase{"CopyingCutLeavesAnEmptyFile",
                "if [ \"$8\" = copy ]; then : > \"$out\"; else printf cut > \"$out\"; fi", true},
        CutCase{"CopyingCutLeavesNoFile", "[ \"$8\" = copy ] || printf cut > \"$out\"", true},
        CutCase{
            "CopyingCutFailsAfterWritingAFewBytes",
            "if [ \"$8\" = copy ]; then printf cu > \"$out\"; exit 1; fi; printf cut > \"$out\"",
            true}),
    [](const testing::TestParamInfo<CutCase>& info) { return std::string(info.param.name); });

TEST(Soundtrack, ANegativeCutLengthStopsBeforeAnyRun)
{
    SoundtrackStage stage;
    writeStandInFfmpeg(stage.work, kCutWrites, kMergeWrites);
    writeSilentVideo(stage);

    EXPECT_THROW(stage.run(-2, kMusic), std::runtime_error);

    EXPECT_EQ(stage.status.writes, std::vector<std::string>{"alertx=开始添加音乐~"});
    EXPECT_TRUE(loggedRuns(stage.work).empty());
    EXPECT_EQ(entryNames(stage.newvideodir()), std::vector<std::string>{"finalcut.mp4"});
    EXPECT_TRUE(stage.work.pauses.empty());
}

TEST(Soundtrack, AMergedFileEmptyAtTheFirstReadingIsWaitedFor)
{
    SoundtrackStage stage;
    writeStandInFfmpeg(stage.work, kCutWrites, ": > \"$out\"");
    writeSilentVideo(stage);
    makeVideoWithSound(stage.videopath(), stage.work / "merged.mp4");
    const std::string merged = readAll(stage.work / "merged.mp4");
    int mergeIntervals = 0;
    stage.onPause = [&](double seconds) {
        if (seconds == 4.0 && ++mergeIntervals == 1) {
            fs::copy_file(stage.work / "merged.mp4", stage.folders.finalvideopath,
                          fs::copy_options::overwrite_existing);
        }
    };

    EXPECT_EQ(stage.run(10, kMusic), SoundtrackOutcome::merged);

    EXPECT_EQ(stage.work.pauses, (std::vector<double>{1.0, 2.5, 4.0, 4.0, 2.5}));
    EXPECT_EQ(readAll(stage.folders.finalvideopath), merged);
    EXPECT_EQ(entryNames(stage.newvideodir()), std::vector<std::string>{"final.mp4"});
}

// The merge did not end by itself and its file, whole as a video, has no sound: it is
// ended, and what it wrote does not count.
TEST(Soundtrack, AMergeStillRunningIsEndedButNoOtherProcess)
{
    SoundtrackStage stage;
    stage.onPause = nullptr;  // the other process below runs on
    writeStandInFfmpeg(stage.work, kCutWrites,
                       "echo $$ > \"$pidfile\"; " + kMergeCopiesTheSilentVideo + "; exec sleep 30");
    writeSilentVideo(stage);
    const std::string silentVideo = readAll(stage.videopath());
    // Another program's process of the same name, which a kill by name would reach.
    fs::create_directories(stage.work / "other");
    fs::create_symlink("/bin/sleep", stage.work / "other" / "ffmpeg");
    QProcess other;
    other.start(QString::fromStdString((stage.work / "other" / "ffmpeg").string()), {"30"});
    ASSERT_TRUE(other.waitForStarted());

    EXPECT_EQ(stage.run(10, kMusic), SoundtrackOutcome::failed);

    EXPECT_EQ(stage.work.pauses, kPausesOfQuickRuns);
    expectTheSilentVideoKept(
        stage, silentVideo,
        "ffmpeg was still merging when it was ended, and the video {final} has no audio stream",
        kMusic);
    const pid_t merge = waitForPid(stage.work);
    ASSERT_GT(merge, 0);
    EXPECT_TRUE(processGone(merge));
    EXPECT_EQ(other.state(), QProcess::Running);
    EXPECT_FALSE(processGone(static_cast<pid_t>(other.processId())));
    other.kill();
    other.waitForFinished();
}

// A merge that stays alive after writing a whole final.mp4 with sound: the file counts,
// and the merge is ended.
TEST(Soundtrack, AMergeStillRunningAfterAWholeFileWithSoundCountsAndIsEnded)
{
    SoundtrackStage stage;
    stage.onPause = nullptr;  // the merge runs on until it is ended
    writeStandInFfmpeg(stage.work, kCutWrites,
                       kMergeWrites + " && echo $$ > \"$pidfile\" && exec sleep 30");
    writeSilentVideo(stage);

    EXPECT_EQ(stage.run(10, kMusic), SoundtrackOutcome::merged);

    EXPECT_EQ(stage.work.pauses, kPausesOfQuickRuns);
    EXPECT_EQ(stage.status.writes,
              (std::vector<std::string>{"alertx=开始添加音乐~", "alertx=添加完成~"}));
    EXPECT_EQ(entryNames(stage.newvideodir()), std::vector<std::string>{"final.mp4"});
    EXPECT_EQ(stage.work.err.str(), "");
    const pid_t merge = waitForPid(stage.work);
    ASSERT_GT(merge, 0);
    EXPECT_TRUE(processGone(merge));
}

namespace {

// Writes a merge's output the way ffmpeg's own files appear, all at once, so that the wait
// sees one size.
std::string mergeLeaves(const std::string& writeToPart)
{
    return writeToPart + " > \"$out.part\"; mv \"$out.part\" \"$out\"";
}

struct FaultCase {
    const char* name;
    std::string cutBody;
    std::string mergeBody;
    std::vector<double> pauses;
    std::string reason;  // "{final}" stands for the path of final.mp4
};

void PrintTo(const FaultCase& c, std::ostream* os)
{
    *os << c.name;
}

class SoundtrackFault : public testing::TestWithParam<FaultCase> {};

}  // namespace

// Whatever the merge leaves when it fails, the silent video stays exactly as it was and the
// merged file and the cut music go.
TEST_P(SoundtrackFault, KeepsTheSilentVideoWholeAndSaysWhy)
{
    const FaultCase& c = GetParam();
    SoundtrackStage stage;
    makeSilentVideo(stage.work / "short.mp4", 1);
    writeStandInFfmpeg(stage.work, c.cutBody, c.mergeBody);
    writeSilentVideo(stage);
    const std::string silentVideo = readAll(stage.videopath());

    EXPECT_EQ(stage.run(10, kMusic), SoundtrackOutcome::failed);

    EXPECT_EQ(stage.work.pauses, c.pauses);
    expectTheSilentVideoKept(stage, silentVideo, c.reason, kMusic);
    EXPECT_EQ(stage.work.out.str(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SoundtrackFault,
    testing::Values(
        // ffmpeg on a full disk: "No space left on device", no index at the end, status 1.
        FaultCase{"MergeWritesPartOfTheVideoAndExitsWithStatus1", kCutWrites,
                  mergeLeaves("head -c 600 \"$2\"") + "; exit 1", kPausesOfQuickRuns,
                  "the merge by ffmpeg exited with status 1"},
        // The index comes first: cut within it, no reader opens the file; cut within the
        // frames, the last one is not whole.
        FaultCase{"MergeExitsWithStatus0ButLeavesAVideoCutWithinItsIndex", kCutWrites,
                  mergeLeaves("head -c 100 \"$2\""), kPausesOfQuickRuns,
                  "the video {final} is not whole: no video reader opens it"},
        FaultCase{"MergeExitsWithStatus0ButLeavesAVideoCutWithinItsFrames", kCutWrites,
                  mergeLeaves("head -c $(($(wc -c < \"$2\") - 1)) \"$2\""), kPausesOfQuickRuns,
                  "the video {final} is not whole: it holds 49 frames, not 50"},
        FaultCase{"MergeExitsWithStatus0ButLeavesAShorterVideo", kCutWrites,
                  mergeLeaves("cat \"${2%/*}/../short.mp4\""), kPausesOfQuickRuns,
                  "the video {final} is not whole: it holds 25 frames, not 50"},
        FaultCase{"MergeLeavesAWholeVideoButExitsWithStatus1", kCutWrites,
                  kMergeWrites + "; exit 1", kPausesOfQuickRuns,
                  "the merge by ffmpeg exited with status 1"},
        FaultCase{"MergeIsEndedByASignal", kCutWrites, kMergeWrites + "; kill -9 $$",
                  kPausesOfQuickRuns, "the merge by ffmpeg was ended by a signal"},
        FaultCase{"MergeExitsWithStatus0ButLeavesAVideoWithoutSound", kCutWrites,
                  kMergeCopiesTheSilentVideo, kPausesOfQuickRuns,
                  "the video {final} has no audio stream"},
        FaultCase{"MergeExitsWithStatus0AndAnEmptyFile", kCutWrites, ": > \"$out\"",
                  kPausesOfQuickRuns, "the video {final} is empty"},
        FaultCase{"MergeExitsWithStatus1AndNoFile",
                  kCutWrites,
                  "exit 1",
                  {1.0, 2.5, 2.5},
                  "the merge by ffmpeg exited with status 1"},
        // What a failed cut wrote is gone before the merge, which cannot take it for music.
        FaultCase{"CutFailsTwiceAfterWritingAFewBytes",
                  "printf cu > \"$out\"; exit 1",
                  kMergeWrites,
                  {1.0, 4.0, 2.5},
                  "ffmpeg could not cut the music"}),
    [](const testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

namespace {

struct HangCase {
    const char* name;
    std::string cutBody;
    std::string mergeBody;
};

void PrintTo(const HangCase& c, std::ostream* os)
{
    *os << c.name;
}

class SoundtrackStop : public testing::TestWithParam<HangCase> {};

}  // namespace

TEST_P(SoundtrackStop, EndsTheHangingFfmpegAndCancels)
{
    const HangCase& c = GetParam();
    SoundtrackStage stage;
    writeStandInFfmpeg(stage.work, c.cutBody, c.mergeBody);
    writeSilentVideo(stage);
    std::thread stopper([&] {
        waitForPid(stage.work);
        stage.stop.request_stop();
    });

    const auto started = std::chrono::steady_clock::now();
    EXPECT_THROW(stage.run(10, kMusic), JobCancelled);
    const auto took = std::chrono::steady_clock::now() - started;
    stopper.join();

    // Well before the stand-in's own 30 s would have ended it.
    EXPECT_LT(took, 15s);
    const pid_t hanging = waitForPid(stage.work);
    ASSERT_GT(hanging, 0);
    EXPECT_TRUE(processGone(hanging));
    EXPECT_EQ(stage.status.writes, std::vector<std::string>{"alertx=开始添加音乐~"});
}

INSTANTIATE_TEST_SUITE_P(
    Hangs, SoundtrackStop,
    testing::Values(HangCase{"CutHangs", kHangs, kMergeWrites},
                    HangCase{"MergeHangsBeforeWritingAnything", kCutWrites, kHangs}),
    [](const testing::TestParamInfo<HangCase>& info) { return std::string(info.param.name); });
