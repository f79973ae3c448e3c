// SPDX-License-Identifier: GPL-3.0-or-later

// The music's fade-out and loop, made by the system's real ffmpeg and measured in the sound
// it leaves: tones made here, loudness in windows of the decoded result.

#include <filesystem>
#include <ostream>

#include <gtest/gtest.h>

#include "soundtrack/music_cut.h"
#include "soundtrack_support.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

// Loud: most of the tone's own loudness. Quiet: a fade's last 0.2 s (its gain at most 0.1).
constexpr double kLoud = 0.8;
constexpr double kQuiet = 0.1;
// Encoded: an AAC frame and a bit. Stream-copying a whole MP3 drops its encoder priming,
// about 0.1 s at the start.
constexpr double kEncoded = 0.03;
constexpr double kCopied = 0.15;

struct Soundtrack {
    DecodedSound sound;
    double toneLoudness = 0;
};

// The sound of final.mp4 after the stage has added music of musicSeconds to a silent video
// of videoSeconds with effects, and the loudness of the music itself.
Soundtrack mergedSound(int musicSeconds, int videoSeconds, const MusicEffects& effects)
{
    SoundtrackStage stage;
    linkRealFfmpeg(stage.work);
    const fs::path music = stage.work / "music.mp3";
    makeMusic(music, musicSeconds);
    makeSilentVideo(stage.videopath(), videoSeconds);
    stage.effects = effects;
    stage.onPause = [](double seconds) {
        if (seconds == 4.0) {
            waitForChildProcesses(kSystemFfmpeg);
        }
    };

    EXPECT_EQ(stage.run(videoSeconds, music.string()), SoundtrackOutcome::merged)
        << stage.work.err.str();

    EXPECT_EQ(entryNames(stage.newvideodir()), std::vector<std::string>{"final.mp4"});
    const DecodedSound tone = decodeSound(music);
    return {decodeSound(stage.folders.finalvideopath), tone.loudness(0.2, 0.8)};
}

struct EffectCase {
    const char* name;
    int musicSeconds;
    int videoSeconds;
    MusicEffects effects;
    double soundSeconds;
    double tolerance;
    double loudAt;  // the 0.2 s around it are loud
    bool fadedEnd;  // the last 0.2 s are quiet, else loud
};

void PrintTo(const EffectCase& c, std::ostream* os)
{
    *os << c.name;
}

class MusicEffectsWithFfmpeg : public testing::TestWithParam<EffectCase> {};

}  // namespace

TEST_P(MusicEffectsWithFfmpeg, SoundAsTheEffectsSay)
{
    const EffectCase& c = GetParam();

    const Soundtrack merged = mergedSound(c.musicSeconds, c.videoSeconds, c.effects);

    const DecodedSound& sound = merged.sound;
    const double tone = merged.toneLoudness;
    ASSERT_GT(tone, 1000);
    EXPECT_NEAR(sound.seconds(), c.soundSeconds, c.tolerance);
    EXPECT_GT(sound.loudness(c.loudAt - 0.1, c.loudAt + 0.1), kLoud * tone);
    const double end = sound.loudness(sound.seconds() - 0.2, sound.seconds());
    if (c.fadedEnd) {
        EXPECT_LT(end, kQuiet * tone);
    } else {
        EXPECT_GT(end, kLoud * tone);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Effects, MusicEffectsWithFfmpeg,
    testing::Values(
        // A 5 s cut of a long song: 3 s before its end still loud, its last 0.2 s silent.
        EffectCase{"FadeOutEndsTheCutInSilence", 30, 4, {true, false}, 5.0, kEncoded, 2.0, true},
        EffectCase{"WithoutFadeOutTheCutEndsLoud", 30, 4, {false, false}, 5.0, kCopied, 2.0, false},
        // An unlooped song shorter than the cut fades over its own end.
        EffectCase{
            "FadeOutFallsOverTheEndOfAShortSong", 4, 10, {true, false}, 4.0, kEncoded, 1.0, true},
        // A 1 s song fills a 5 s cut when looped, and stops after 1 s when not.
        EffectCase{"LoopFillsTheCut", 1, 4, {false, true}, 5.0, kEncoded, 3.5, false},
        EffectCase{
            "WithoutLoopAShortSongStopsAtItsEnd", 1, 4, {false, false}, 1.0, kCopied, 0.5, false},
        EffectCase{"LoopAndFadeOutTogether", 1, 4, {true, true}, 5.0, kEncoded, 2.0, true}),
    [](const testing::TestParamInfo<EffectCase>& info) { return std::string(info.param.name); });

// A cut shorter than the fade fades over its whole length: loud at its start, half as loud in
// its middle, silent at its end.
TEST(MusicEffectsCut, ACutShorterThanTheFadeFadesOverItsWholeLength)
{
    TempWorkFolder work;
    makeMusic(work / "music.mp3", 5);
    const fs::path cut = work / "output.mp3";

    const FfmpegFailure failure = cutMusic(kSystemFfmpeg, (work / "music.mp3").string(), "1", 1,
                                           {true, false}, cut.string(), std::stop_token());

    EXPECT_EQ(failure.failure, "");
    const DecodedSound sound = decodeSound(cut);
    const double tone = decodeSound(work / "music.mp3").loudness(0.2, 0.8);
    EXPECT_NEAR(sound.seconds(), 1.0, kEncoded);
    EXPECT_GT(sound.loudness(0.0, 0.05), 0.9 * tone);
    EXPECT_NEAR(sound.loudness(0.45, 0.55) / tone, 0.5, 0.1);
    EXPECT_LT(sound.loudness(0.9, 1.0), kQuiet * tone);
}
