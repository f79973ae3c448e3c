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

// With an effect on, the music is cut once, encoded, looped and faded as asked; a song whose
// length cannot be read fades at the cut's end. The merge stays as it is.
TEST(Soundtrack, WithEffectsTheMusicIsCutOnceEncoded)
{
    const std::string fade = "afade=t=out:st=9.000000:d=2.000000";
    const std::vector<std::string> encoded = {"-acodec", "libmp3lame", "-q:a", "0"};
    struct Case {
        MusicEffects effects;
        std::vector<std::string> before;  // before "-i"
        std::vector<std::string> filter;  // after the length
    };
    const Case cases[] = {
        {{true, false}, {}, {"-af", fade}},
        {{false, true}, {"-stream_loop", "-1"}, {"-af", "asetpts=N/SR/TB"}},
        {{true, true}, {"-stream_loop", "-1"}, {"-af", "asetpts=N/SR/TB," + fade}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.effects.fadeOut << c.effects.loop);
        SoundtrackStage stage;
        stage.effects = c.effects;
        writeStandInFfmpeg(stage.work, kCutWrites, kMergeWrites);
        writeSilentVideo(stage);

        EXPECT_EQ(stage.run(10, kMusic), SoundtrackOutcome::merged);

        std::vector<std::string> cut = c.before;
        for (const auto& part :
             {std::vector<std::string>{"-i", kMusic, "-ss", "00:00:00", "-t", "11"}, c.filter,
              encoded, std::vector<std::string>{stage.newvideodir() + "/output.mp3"}}) {
            cut.insert(cut.end(), part.begin(), part.end());
        }
        EXPECT_EQ(loggedRuns(stage.work),
                  (std::vector<std::vector<std::string>>{cut, mergeRun(stage)}));
        EXPECT_EQ(stage.work.pauses, kPausesOfQuickRuns);
        EXPECT_EQ(entryNames(stage.newvideodir()), std::vector<std::string>{"final.mp4"});
    }
}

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

// ffmpeg's own words on standard error close the reason: those of the run that failed last.
TEST(Soundtrack, TheReasonEndsWithWhatFfmpegSaidWhenItFailed)
{
    const std::string banner = "printf '  libavutil      57. 28.100 / 57. 28.100\\n' >&2; ";
    struct Case {
        const char* name;
        std::string cutBody;
        std::string mergeBody;
        const char* failure;
        const char* words;
    };
    const Case cases[] = {
        {"cut",
         banner + "if [ \"$8\" = copy ]; then echo 'copy words' >&2; else "
                  "echo '[mp3 @ 0x2] second words' >&2; fi; exit 1",
         kMergeWrites, "ffmpeg could not cut the music", "[mp3 @ 0x2] second words"},
        {"merge", kCutWrites,
         banner + "printf '[aac @ 0x1] Too many bits\\nConversion failed!\\n' >&2; exit 1",
         "the merge by ffmpeg exited with status 1",
         "[aac @ 0x1] Too many bits; Conversion failed!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoundtrackStage stage;
        writeStandInFfmpeg(stage.work, c.cutBody, c.mergeBody);
        writeSilentVideo(stage);
        const std::string silentVideo = readAll(stage.videopath());

        EXPECT_EQ(stage.run(10, kMusic), SoundtrackOutcome::failed);

        expectTheSilentVideoKept(stage, silentVideo, c.failure, kMusic, c.words);
    }
}

// FFmpeg's pass that moves the index to the front rewrites final.mp4 at one size. A merge
// still using the processor through such a pass is waited for, interval after interval, and
// ends by itself with its whole file; ended at the first interval, it would have left what
// it had rewritten so far.
TEST(Soundtrack, AMergeStillWorkingOnAFileOfOneSizeIsNotEnded)
{
    SoundtrackStage stage;
    writeSilentVideo(stage);
    const fs::path merged = stage.work / "merged.mp4";
    makeVideoWithSound(stage.videopath(), merged);
    const std::string size = std::to_string(fs::file_size(merged));
    // Zeros of the final size first; the busy loop burns processor time, no file is touched.
    writeStandInFfmpeg(
        stage.work, kCutWrites,
        "head -c " + size +
            " /dev/zero > \"$out.part\" && mv \"$out.part\" \"$out\" && "
            "echo $$ > \"$pidfile\" && while [ ! -e \"$pidfile.go\" ]; do :; done && "
            "cat '" +
            merged.string() + "' > \"$out\"");
    int intervals = 0;
    stage.onPause = [&](double seconds) {
        if (seconds != 4.0) {
            return;
        }
        const pid_t merge = waitForPid(stage.work);
        if (++intervals < 3) {
            waitForProcessorTime(merge);
        } else {
            std::ofstream(pidFile(stage.work).string() + ".go");
            waitForChildProcesses();
        }
    };

    EXPECT_EQ(stage.run(10, kMusic), SoundtrackOutcome::merged) << stage.work.err.str();

    EXPECT_EQ(stage.work.pauses, (std::vector<double>{1.0, 2.5, 4.0, 4.0, 4.0, 2.5}));
    EXPECT_EQ(entryNames(stage.newvideodir()), std::vector<std::string>{"final.mp4"});
    EXPECT_EQ(readAll(stage.folders.finalvideopath), readAll(merged));
}

// A stop while the merge writes (the window closed, a stop signal): ffmpeg is ended, and
// neither its unfinished final.mp4, which has no index yet, nor the cut music stays. The
// silent video does.
TEST(Soundtrack, AStopDuringTheMergeLeavesTheSilentVideoAlone)
{
    SoundtrackStage stage;
    writeStandInFfmpeg(stage.work, kCutWrites,
                       "head -c 600 \"$2\" > \"$out\"; echo $$ > \"$pidfile\"; exec sleep 30");
    writeSilentVideo(stage);
    const std::string silentVideo = readAll(stage.videopath());
    stage.onPause = [&](double seconds) {
        if (seconds == 4.0) {
            waitForPid(stage.work);
            stage.stop.request_stop();
        }
    };

    EXPECT_THROW(stage.run(10, kMusic), JobCancelled);

    const pid_t merge = waitForPid(stage.work);
    ASSERT_GT(merge, 0);
    EXPECT_TRUE(processGone(merge));
    EXPECT_EQ(entryNames(stage.newvideodir()), std::vector<std::string>{"finalcut.mp4"});
    EXPECT_EQ(readAll(stage.videopath()), silentVideo);
    EXPECT_EQ(stage.status.writes, std::vector<std::string>{"alertx=开始添加音乐~"});
}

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
    // Neither the cut music nor what a merge began stays.
    EXPECT_EQ(entryNames(stage.newvideodir()), std::vector<std::string>{"finalcut.mp4"});
}

INSTANTIATE_TEST_SUITE_P(
    Hangs, SoundtrackStop,
    testing::Values(HangCase{"CutHangs", kHangs, kMergeWrites},
                    HangCase{"CutHangsAfterWritingAFewBytes", "printf cu > \"$out\"; " + kHangs,
                             kMergeWrites},
                    HangCase{"MergeHangsBeforeWritingAnything", kCutWrites, kHangs}),
    [](const testing::TestParamInfo<HangCase>& info) { return std::string(info.param.name); });
