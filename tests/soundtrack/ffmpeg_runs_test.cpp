// SPDX-License-Identifier: GPL-3.0-or-later

#include <chrono>
#include <optional>

#include <gtest/gtest.h>

#include "soundtrack/ffmpeg_runs.h"

using namespace std::chrono_literals;

// What sounds ends at the cut's end, or at the song's own end if that comes first and the song is
// not looped. The fade lasts two seconds, or as long as the sound if that is shorter, and starts
// that much before the end.
TEST(FadeOutFilter, FadesTheLastTwoSecondsOfWhatSounds)
{
    struct Case {
        long long cutSeconds;
        // No value means the song's length is unknown; the cut's length is then used.
        std::optional<std::chrono::microseconds> song;
        bool loop;
        const char* expected;
    };
    // A song of 4.5 s starts fading at 2.5 s. One of 1.234567 s would need a start below zero, so
    // it fades from 0 over its whole length. If either length is zero there is nothing to fade and
    // the filter is empty.
    const Case cases[] = {
        {11, 30s, false, "afade=t=out:st=9.000000:d=2.000000"},  // the cut's end
        {11, std::nullopt, false, "afade=t=out:st=9.000000:d=2.000000"},
        {11, 4500ms, false, "afade=t=out:st=2.500000:d=2.000000"},     // the song's own end
        {11, 4500ms, true, "afade=t=out:st=9.000000:d=2.000000"},      // looped to the cut's end
        {11, 1234567us, false, "afade=t=out:st=0.000000:d=1.234567"},  // all of a short song
        {1, 30s, false, "afade=t=out:st=0.000000:d=1.000000"},         // all of a short cut
        {2, 30s, false, "afade=t=out:st=0.000000:d=2.000000"},
        {2147483648LL, 30s, true, "afade=t=out:st=2147483646.000000:d=2.000000"},
        {0, 30s, false, ""},
        {11, 0us, false, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fadeOutFilter(c.cutSeconds, c.song, c.loop), c.expected)
            << c.cutSeconds << " " << c.loop;
    }
}

TEST(CutArguments, WithEffectsTheMusicIsLoopedFadedAndEncodedOnce)
{
    const std::string fade = "afade=t=out:st=9.000000:d=2.000000";
    using Words = std::vector<std::string>;
    const Words tail = {"-acodec", "libmp3lame", "-q:a", "0", "out.mp3"};
    // The loop option stands before -i because FFmpeg applies it to the input that follows. The
    // file name with a space stays one word, with no quotes added.
    const Words cutLooped = {"-stream_loop", "-1", "-i", "a b.wav", "-ss", "00:00:00", "-t", "11"};
    const Words cut = {"-i", "a b.wav", "-ss", "00:00:00", "-t", "11"};
    // Takes the first list by value, so the shared lists above stay unchanged from one check to
    // the next.
    const auto joined = [](Words words, const Words& more) {
        words.insert(words.end(), more.begin(), more.end());
        return words;
    };

    // A looped song has its timestamps counted anew from its samples, even with no fade. Where
    // both are wanted this comes first in the chain, since the fade finds its start by those
    // timestamps.
    EXPECT_EQ(cutArguments("a b.wav", "11", true, "", "out.mp3"),
              joined(joined(cutLooped, {"-af", "asetpts=N/SR/TB"}), tail));
    EXPECT_EQ(cutArguments("a b.wav", "11", false, fade, "out.mp3"),
              joined(joined(cut, {"-af", fade}), tail));
    EXPECT_EQ(cutArguments("a b.wav", "11", true, fade, "out.mp3"),
              joined(joined(cutLooped, {"-af", "asetpts=N/SR/TB," + fade}), tail));
}
