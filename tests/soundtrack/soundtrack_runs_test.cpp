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

#include "job/cancellation.h"
#include "soundtrack_support.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const std::string kMusic = "/no such folder/我的 'best' \"歌\" 曲.mp3";
const std::string kCutWrites = "printf cut > \"$out\"";
const std::string kMergeWrites = "printf merged > \"$out.part\" && mv \"$out.part\" \"$out\"";
const std::string kHangs = "echo $$ > \"$pidfile\"; exec sleep 30";
const std::vector<double> kPausesOfQuickRuns{1.0, 2.5, 4.0, 2.5};

void writeSilentVideo(const SoundtrackStage& stage)
{
    std::ofstream(stage.videopath()) << "silent video";
}

std::vector<std::string> cutRun(const SoundtrackStage& stage, const std::string& codec)
{
    const std::string cut = stage.newvideodir() + "/output.mp3";
    return {"-i", kMusic, "-ss", "00:00:00", "-t", "00:00:11", "-acodec", codec, cut};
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
        CutCase{"CopyingCutLeavesNoFile", "[ \"$8\" = copy ] || printf cut > \"$out\"", true}),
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
    int mergeIntervals = 0;
    stage.onPause = [&](double seconds) {
        if (seconds == 4.0 && ++mergeIntervals == 1) {
            std::ofstream(stage.newvideodir() + "/final.mp4", std::ios::app) << "merged";
        }
    };

    EXPECT_EQ(stage.run(10, kMusic), SoundtrackOutcome::merged);

    EXPECT_EQ(stage.work.pauses, (std::vector<double>{1.0, 2.5, 4.0, 4.0, 2.5}));
    EXPECT_EQ(readFile(stage.newvideodir() + "/final.mp4"), "merged");
    EXPECT_EQ(entryNames(stage.newvideodir()), std::vector<std::string>{"final.mp4"});
}

TEST(Soundtrack, AMergeStillRunningIsEndedButNoOtherProcess)
{
    SoundtrackStage stage;
    writeStandInFfmpeg(stage.work, kCutWrites,
                       "echo $$ > \"$pidfile\"; " + kMergeWrites + "; exec sleep 30");
    writeSilentVideo(stage);
    // Another program's process of the same name, which a kill by name would reach.
    fs::create_directories(stage.work / "other");
    fs::create_symlink("/bin/sleep", stage.work / "other" / "ffmpeg");
    QProcess other;
    other.start(QString::fromStdString((stage.work / "other" / "ffmpeg").string()), {"30"});
    ASSERT_TRUE(other.waitForStarted());

    EXPECT_EQ(stage.run(10, kMusic), SoundtrackOutcome::merged);

    EXPECT_EQ(stage.work.pauses, kPausesOfQuickRuns);
    const pid_t merge = waitForPid(stage.work);
    ASSERT_GT(merge, 0);
    EXPECT_TRUE(processGone(merge));
    EXPECT_EQ(other.state(), QProcess::Running);
    EXPECT_FALSE(processGone(static_cast<pid_t>(other.processId())));
    other.kill();
    other.waitForFinished();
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
}

INSTANTIATE_TEST_SUITE_P(
    Hangs, SoundtrackStop,
    testing::Values(HangCase{"CutHangs", kHangs, kMergeWrites},
                    HangCase{"MergeHangsBeforeWritingAnything", kCutWrites, kHangs}),
    [](const testing::TestParamInfo<HangCase>& info) { return std::string(info.param.name); });
