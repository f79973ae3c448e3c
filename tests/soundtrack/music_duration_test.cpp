// SPDX-License-Identifier: GPL-3.0-or-later

// The song's length that places the fade-out, read from files the system's ffmpeg makes here.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <stdexcept>

#include <gtest/gtest.h>

#include "base/cancellation.h"
#include "soundtrack/music_cut.h"
#include "soundtrack/music_duration.h"
#include "soundtrack_support.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// 1 s of loud noise, then 8.1 s of a tone, as a variable-rate MP3 without the Xing header
// that states its length, or as another format: a start of a high bit rate and a rest of a
// low one, so that a length estimated from the start's bit rate falls far short.
void makeNoiseThenTone(const fs::path& file, const std::vector<std::string>& codec)
{
    std::vector<std::string> arguments = {
        "-v",
        "error",
        "-f",
        "lavfi",
        "-i",
        "anoisesrc=d=1:a=0.5:r=44100[a];sine=f=440:d=8.1:r=44100[b];[a][b]concat=v=0:a=1[out0]"};
    arguments.insert(arguments.end(), codec.begin(), codec.end());
    arguments.push_back(file.string());
    runTool(kSystemFfmpeg, arguments);
    if (!fs::exists(file)) {
        throw std::runtime_error("cannot make the music " + file.string());
    }
}

const std::vector<std::string> kVbrMp3WithoutLength = {"-c:a", "libmp3lame",  "-q:a",
                                                       "0",    "-write_xing", "0"};

// The length FFmpeg's own reading of the container gives, as ffprobe prints it.
double containerSeconds(const fs::path& file)
{
    return std::stod(runTool(kSystemFfprobe, {"-v", "error", "-show_entries", "format=duration",
                                              "-of", "csv=p=0", file.string()}));
}

double seconds(std::chrono::microseconds length)
{
    return std::chrono::duration<double>(length).count();
}

}  // namespace

// Each kind of file gives the song's real length, 9.1 s and up to a frame more, whether its
// container states it or FFmpeg would only estimate it.
TEST(MusicDuration, IsTheSongsRealLengthWhereTheContainerOnlyEstimatesIt)
{
    struct Case {
        const char* name;
        const char* file;
        std::vector<std::string> codec;
        bool estimated;  // FFmpeg's reading of the container is off by seconds
    };
    const Case cases[] = {
        {"VBR MP3 without a length header", "song.mp3", kVbrMp3WithoutLength, true},
        {"VBR MP3 with its header", "song.mp3", {"-c:a", "libmp3lame", "-q:a", "0"}, false},
        {"ADTS AAC", "song.aac", {"-c:a", "aac", "-f", "adts"}, false},
        {"WAV", "song.wav", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempWorkFolder work;
        const fs::path song = work / c.file;
        makeNoiseThenTone(song, c.codec);
        if (c.estimated) {
            ASSERT_LT(containerSeconds(song), 8.0) << "the fixture's length is not estimated";
        }

        const auto length = musicDuration(song.string(), std::stop_token());

        ASSERT_TRUE(length.has_value());
        EXPECT_NEAR(seconds(*length), 9.15, 0.1);
    }
}

// The fade of a 10 s cut of the 9.1 s song falls over the song's own end, not over the 6 s
// FFmpeg estimates: the tone sounds loud until 7 s.
TEST(MusicDuration, TheFadeOutOfASongWithoutALengthHeaderFallsOverItsRealEnd)
{
    TempWorkFolder work;
    const fs::path song = work / "song.mp3";
    makeNoiseThenTone(song, kVbrMp3WithoutLength);
    const fs::path cut = work / "output.mp3";

    const FfmpegFailure failure = cutMusic(kSystemFfmpeg, song.string(), "10", 10,
                                           {.fadeOut = true}, cut.string(), std::stop_token());

    ASSERT_EQ(failure.failure, "");
    const DecodedSound sound = decodeSound(cut);
    const double tone = sound.loudness(2.0, 3.0);
    ASSERT_GT(tone, 1000);
    EXPECT_GT(sound.loudness(6.8, 7.0), 0.8 * tone);
    EXPECT_LT(sound.loudness(9.0, 9.1), 0.1 * tone);
}

// Once a stop is requested, FFmpeg's next read of the music gives up and the reading ends.
TEST(MusicDuration, AStopEndsTheReading)
{
    TempWorkFolder work;
    const fs::path song = work / "song.mp3";
    makeNoiseThenTone(song, kVbrMp3WithoutLength);
    std::stop_source stop;
    stop.request_stop();

    EXPECT_THROW(musicDuration(song.string(), stop.get_token()), JobCancelled);
}

// Music that is a FIFO nobody writes: the length is not read (the open would wait for ever),
// and a stop ends the cut with a fade promptly, its ffmpeg ended.
TEST(MusicDuration, AStopEndsTheCutOfAFifoThatNobodyWrites)
{
    TempWorkFolder work;
    const fs::path fifo = work / "song.mp3";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::stop_source stop;
    auto cut = std::async(std::launch::async, [&] {
        return cutMusic(kSystemFfmpeg, fifo.string(), "5", 5, {.fadeOut = true},
                        (work / "output.mp3").string(), stop.get_token());
    });

    stop.request_stop();

    // Not a measure of speed: a reading that never ends is released, and the test fails.
    const bool ended = cut.wait_for(30s) == std::future_status::ready;
    if (!ended) {
        const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        ::close(writer);
    }
    ASSERT_TRUE(ended) << "the stop did not end the reading of the FIFO";
    EXPECT_THROW(cut.get(), JobCancelled);
    EXPECT_FALSE(musicDuration(fifo.string(), std::stop_token()).has_value());
    waitForChildProcesses();
}
