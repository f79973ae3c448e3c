// SPDX-License-Identifier: GPL-3.0-or-later

// The stage with the system's real ffmpeg, on music and a silent video made here.

#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <ostream>

#include <gtest/gtest.h>

#include "soundtrack_support.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

// One AAC frame at 44.1 kHz is 23 ms, one MP3 frame 26 ms.
constexpr double kOneFrame = 0.027;

// The recorded pauses of a run that went through: 1 s after the cut, one 2.5 s settle
// interval, one 4 s merge interval (a second one when the merge was still writing at the
// first reading) and the 2.5 s pause before the merge is ended.
void expectPausesOfAMergedRun(const std::vector<double>& pauses)
{
    ASSERT_GE(pauses.size(), 4u);
    ASSERT_LE(pauses.size(), 5u);
    std::vector<double> expected{1.0, 2.5};
    expected.insert(expected.end(), pauses.size() - 3, 4.0);
    expected.push_back(2.5);
    EXPECT_EQ(pauses, expected);
}

struct MusicCase {
    const char* name;
    std::string file;
    int musicSeconds;
    double soundtrackSeconds;
    double tolerance;
};

void PrintTo(const MusicCase& c, std::ostream* os)
{
    *os << c.name;
}

class SoundtrackWithFfmpeg : public testing::TestWithParam<MusicCase> {};

}  // namespace

TEST_P(SoundtrackWithFfmpeg, LeavesTheVideoWithTheCutMusicAlone)
{
    const MusicCase& c = GetParam();
    SoundtrackStage stage;
    linkRealFfmpeg(stage.work);
    const fs::path music = stage.work / "music folder" / c.file;
    fs::create_directories(music.parent_path());
    makeMusic(music, c.musicSeconds);
    makeSilentVideo(stage.videopath(), 10);
    const std::string silentVideo = videoStreamMd5(stage.videopath());
    ASSERT_EQ(silentVideo.rfind("MD5=", 0), 0u) << silentVideo;
    // A 4 s pause gives the concurrent merge all the time it needs.
    stage.onPause = [](double seconds) {
        if (seconds == 4.0) {
            waitForChildProcesses(kSystemFfmpeg);
        }
    };

    EXPECT_EQ(stage.run(10, music.string()), SoundtrackOutcome::merged);

    const fs::path finalVideo = fs::path(stage.newvideodir()) / "final.mp4";
    EXPECT_EQ(entryNames(stage.newvideodir()), std::vector<std::string>{"final.mp4"});
    EXPECT_EQ(videoStreamMd5(finalVideo), silentVideo);
    const auto audio = audioStreams(finalVideo);
    ASSERT_EQ(audio.size(), 1u);
    EXPECT_EQ(audio[0].codec, "aac");
    EXPECT_NEAR(audio[0].seconds, c.soundtrackSeconds, c.tolerance);
    EXPECT_EQ(stage.status.writes,
              (std::vector<std::string>{"alertx=开始添加音乐~", "alertx=添加完成~"}));
    expectPausesOfAMergedRun(stage.work.pauses);
    EXPECT_EQ(stage.work.out.str(), "");
    EXPECT_EQ(stage.work.err.str(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Music, SoundtrackWithFfmpeg,
    testing::Values(MusicCase{"Mp3LongerThanTheVideoIsCutToOneSecondMore", "music.mp3", 30, 11.0,
                              kOneFrame},
                    // Stream-copying a whole MP3 drops its encoder priming, about 0.1 s at the
                    // start; the point is that 5 s are neither looped nor padded to 11 s.
                    MusicCase{"Mp3ShorterThanTheVideoIsNotRepeated", "short.mp3", 5, 5.0, 0.15},
                    MusicCase{"PathWithBlanksQuotesAndChineseIsOneArgument",
                              "我的 'best' \"歌\" 曲.mp3", 30, 11.0, kOneFrame},
                    MusicCase{"WavIsCutAgainIntoMp3", "music.wav", 30, 11.0, kOneFrame},
                    MusicCase{"M4aIsCutAgainIntoMp3", "music.m4a", 30, 11.0, kOneFrame}),
    [](const testing::TestParamInfo<MusicCase>& info) { return std::string(info.param.name); });

// A video of a day or more: the music is cut to the video's length plus one second, which
// is longer than the music, so the whole music is kept; a length wrapped at 24 hours ("a
// day and a second" as "00:00:02") would cut it short. FFmpeg takes the longest length too.
TEST(SoundtrackLength, AVideoOfADayOrMoreKeepsTheWholeMusic)
{
    for (const int videotime : {86399, 86400, 89999, INT_MAX}) {
        SCOPED_TRACE(videotime);
        SoundtrackStage stage;
        linkRealFfmpeg(stage.work);
        const fs::path music = stage.work / "music.mp3";
        makeMusic(music, 5);
        makeSilentVideo(stage.videopath(), 2);
        stage.onPause = [](double seconds) {
            if (seconds == 4.0) {
                waitForChildProcesses(kSystemFfmpeg);
            }
        };

        EXPECT_EQ(stage.run(videotime, music.string()), SoundtrackOutcome::merged);

        const auto audio = audioStreams(fs::path(stage.newvideodir()) / "final.mp4");
        ASSERT_EQ(audio.size(), 1u);
        EXPECT_NEAR(audio[0].seconds, 5.0, 0.15);  // see Mp3ShorterThanTheVideoIsNotRepeated
    }
}

// The merge writes a whole final.mp4 with sound and then stays alive: the file counts, the
// merge is ended, and final.mp4 is all that stays.
TEST(SoundtrackLingering, AMergeThatStaysAliveAfterItsWholeFileCountsAndIsEnded)
{
    SoundtrackStage stage;
    writeStandInFfmpeg(
        stage.work, "exec " + kSystemFfmpeg + " -nostdin \"$@\"",
        kSystemFfmpeg + " -nostdin \"$@\" && echo $$ > \"$pidfile\" && exec sleep 30");
    const fs::path music = stage.work / "music.mp3";
    makeMusic(music, 30);
    makeSilentVideo(stage.videopath(), 10);
    const std::string silentVideo = videoStreamMd5(stage.videopath());
    // The first merge interval lasts until the real merge has written its whole file.
    stage.onPause = [&](double seconds) {
        if (seconds == 4.0) {
            waitForPid(stage.work);
        }
    };

    EXPECT_EQ(stage.run(10, music.string()), SoundtrackOutcome::merged);

    const fs::path finalVideo = fs::path(stage.newvideodir()) / "final.mp4";
    EXPECT_EQ(entryNames(stage.newvideodir()), std::vector<std::string>{"final.mp4"});
    EXPECT_EQ(videoStreamMd5(finalVideo), silentVideo);
    const auto audio = audioStreams(finalVideo);
    ASSERT_EQ(audio.size(), 1u);
    EXPECT_NEAR(audio[0].seconds, 11.0, kOneFrame);
    EXPECT_EQ(stage.status.writes,
              (std::vector<std::string>{"alertx=开始添加音乐~", "alertx=添加完成~"}));
    EXPECT_EQ(stage.work.err.str(), "");
    const pid_t merge = waitForPid(stage.work);
    ASSERT_GT(merge, 0);
    EXPECT_TRUE(processGone(merge));
}

// Paths are bytes: a working folder and a music file whose names are Latin-1, not UTF-8,
// reach FFmpeg as they are.
TEST(SoundtrackBytes, AWorkingFolderAndMusicNamedInBytesThatAreNoUtf8)
{
    TempWorkFolder work;
    const fs::path folder = work / "caf\xe9";
    const WorkFolders folders(folder.string());
    fs::create_directories(folders.newvideodir);
    linkRealFfmpeg(work);
    fs::rename(work / "ffmpeg", folder / "ffmpeg");
    // Made under plain names, since the helpers here pass their paths through QString.
    const fs::path music = folder / "chanson d'\xe9t\xe9.mp3";
    makeMusic(work / "music.mp3", 30);
    fs::rename(work / "music.mp3", music);
    makeSilentVideo(work / "silent.mp4", 10);
    const std::string silentVideo = videoStreamMd5(work / "silent.mp4");
    fs::rename(work / "silent.mp4", folders.videopath);
    RecordingStatus status;
    JobEnvironment env = work.env();
    env.pause = [record = env.pause](double seconds) {
        record(seconds);
        if (seconds == 4.0) {
            waitForChildProcesses(kSystemFfmpeg);
        }
    };

    EXPECT_EQ(addSoundtrack(10, music.string(), MusicEffects{}, folders, status, env),
              SoundtrackOutcome::merged)
        << work.err.str();

    EXPECT_EQ(entryNames(folders.newvideodir), std::vector<std::string>{"final.mp4"});
    fs::rename(folders.finalvideopath, work / "final.mp4");
    EXPECT_EQ(videoStreamMd5(work / "final.mp4"), silentVideo);
    const auto audio = audioStreams(work / "final.mp4");
    ASSERT_EQ(audio.size(), 1u);
    EXPECT_NEAR(audio[0].seconds, 11.0, kOneFrame);
    EXPECT_EQ(status.writes,
              (std::vector<std::string>{"alertx=开始添加音乐~", "alertx=添加完成~"}));
}

namespace {

enum class Fault { textAsMusic, noFfmpeg };

struct FailureCase {
    const char* name;
    Fault fault;
    std::vector<double> pauses;
    const char* reason;       // "{ffmpeg}" stands for the path of the working folder's ffmpeg
    const char* ffmpegWords;  // "{music}" stands for the music's path
};

void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class SoundtrackFailure : public testing::TestWithParam<FailureCase> {};

}  // namespace

TEST_P(SoundtrackFailure, KeepsTheSilentVideoAndSaysSo)
{
    const FailureCase& c = GetParam();
    SoundtrackStage stage;
    fs::path music = stage.work / "music.mp3";
    switch (c.fault) {
        case Fault::textAsMusic:
            linkRealFfmpeg(stage.work);
            music = stage.work / "notes.txt";
            std::ofstream(music) << "not music at all\n";
            break;
        case Fault::noFfmpeg:
            makeMusic(music, 5);
            break;
    }
    makeSilentVideo(stage.videopath(), 2);
    const std::string silentVideo = readAll(stage.videopath());
    const std::string musicBytes = readAll(music);

    EXPECT_EQ(stage.run(10, music.string()), SoundtrackOutcome::failed);

    EXPECT_EQ(readAll(music), musicBytes);
    EXPECT_EQ(stage.work.pauses, c.pauses);
    std::string words = c.ffmpegWords;
    if (const auto at = words.find("{music}"); at != std::string::npos) {
        words.replace(at, 7, music.string());
    }
    expectTheSilentVideoKept(stage, silentVideo, c.reason, music.string(), words);
}

INSTANTIATE_TEST_SUITE_P(Faults, SoundtrackFailure,
                         testing::Values(FailureCase{"TextFilePickedAsMusic",
                                                     Fault::textAsMusic,
                                                     {1.0, 2.5},
                                                     "ffmpeg could not cut the music",
                                                     "{music}: Invalid data found when "
                                                     "processing input"},
                                         FailureCase{"NoFfmpegInTheWorkingFolder",
                                                     Fault::noFfmpeg,
                                                     {1.0, 2.5},
                                                     "cannot start {ffmpeg}",
                                                     ""}),
                         [](const testing::TestParamInfo<FailureCase>& info) {
                             return std::string(info.param.name);
                         });
