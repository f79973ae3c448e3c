// SPDX-License-Identifier: GPL-3.0-or-later

// Music is judged by decoding its start, before a job touches anything.

#include <sys/stat.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "soundtrack/music_check.h"
#include "soundtrack_support.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

// Each kind of music the system's ffmpeg makes, and a video with sound, serves.
TEST(MusicCheck, SoundOfEveryCommonKindPasses)
{
    TempWorkFolder work;
    for (const char* name :
         {"song.mp3", "song.m4a", "song.aac", "song.flac", "song.wav", "song.ogg", "song.opus"}) {
        SCOPED_TRACE(name);
        makeMusic(work / name, 1);
        EXPECT_EQ(musicSoundFault((work / name).string()), "");
    }
    makeSilentVideo(work / "silent.mp4", 1);
    makeVideoWithSound(work / "silent.mp4", work / "clip.mp4");
    EXPECT_EQ(musicSoundFault((work / "clip.mp4").string()), "");
}

// What is no sound is refused with the reason, whatever its name says.
TEST(MusicCheck, WhatHoldsNoSoundIsRefusedWithTheReason)
{
    TempWorkFolder work;
    writeBytes(work / "notes.mp3", "not music, only a few words\n");
    writeBytes(work / "empty.mp3", "");
    writeSolidPicture(work / "cover.png", 8, 8, {0, 0, 255});
    fs::rename(work / "cover.png", work / "cover.mp3");
    makeSilentVideo(work / "silent.mp4", 1);
    // A WAV file of no samples: a stream of sound, but nothing to decode.
    runTool(kSystemFfmpeg, {"-v", "error", "-f", "lavfi", "-i", "sine=duration=1", "-t", "0",
                            (work / "nothing.wav").string()});
    ASSERT_TRUE(fs::exists(work / "nothing.wav"));
    struct Case {
        const char* name;
        std::string reason;  // the whole reason, or its start where FFmpeg's words follow
    };
    const Case cases[] = {
        {"notes.mp3", "FFmpeg cannot read it as sound: "},
        {"empty.mp3", "FFmpeg cannot read it as sound: "},
        {"cover.mp3", "it holds no sound"},
        {"silent.mp4", "it holds no sound"},
        {"nothing.wav", "no sound could be decoded from its start"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string fault = musicSoundFault((work / c.name).string());
        if (c.reason.ends_with(": ")) {
            EXPECT_TRUE(fault.starts_with(c.reason) && fault.size() > c.reason.size()) << fault;
        } else {
            EXPECT_EQ(fault, c.reason);
        }
    }
}

// What cannot be opened, or is no regular file, is the checks' of its kind and reading: it is
// not judged here, and a FIFO that nobody writes is not waited on.
TEST(MusicCheck, WhatIsNoRegularFileIsLeftToTheOtherChecks)
{
    TempWorkFolder work;
    ASSERT_EQ(::mkfifo((work / "song.mp3").c_str(), 0600), 0);
    fs::create_directory(work / "album.mp3");
    for (const fs::path& music :
         {work / "song.mp3", work / "album.mp3", work / "missing.mp3", fs::path("/dev/null")}) {
        SCOPED_TRACE(music);
        EXPECT_EQ(musicSoundFault(music.string()), "");
    }
}
