// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include "soundtrack/ffmpeg_words.h"

// Lines that report errors are told apart from FFmpeg's ordinary talk, and the last two are joined
// with "; ". With one such line it stands alone, and with none the result is empty.
TEST(FfmpegErrorLines, KeepTheLastTwoErrorLinesOfWhatFfmpegSaid)
{
    struct Case {
        const char* name;
        // What is left of FFmpeg's output, which may begin in the middle of a line or even of a
        // character.
        std::string tail;
        // Says that the start of the output was lost, so the first line may be only the end of
        // one. If that line is among those kept, it gets "..." in front; in the first case below
        // it is a rest of the banner and is dropped, so no dots appear.
        bool cut;
        const char* expected;
    };
    // The order of skipping and counting matters: statistics and Qavg lines are dropped before the
    // last two are picked, or they would push out the lines that tell what failed. A carriage
    // return ends a line as a newline does, since progress is rewritten in place with it. In the
    // cases cut inside a character, the leading UTF-8 continuation bytes are dropped, one of them
    // in the first and three in the second, so that the result starts with a whole character after
    // the dots.
    const Case cases[] = {
        {"after its banner",
         "6.100\n  libswresample   4.  7.100 /  4.  7.100\n"
         "  libpostproc    56.  6.100 / 56.  6.100\n"
         "notes.txt: Invalid data found when processing input\n",
         true, "notes.txt: Invalid data found when processing input"},
        {"two lines, stream listings and notes left out",
         "Stream mapping:\n  Stream #0:0 -> #0:0 (copy)\n"
         "[aac @ 0x55] Too many bits per frame requested\n    Last message repeated 1 times\n"
         "Conversion failed!\n",
         false, "[aac @ 0x55] Too many bits per frame requested; Conversion failed!"},
        {"progress lines end with a carriage return",
         "[mp4 @ 0x1] moov atom not found\r\nsize=     256kB time=00:00:03.00 bitrate= 699kbits/s\r"
         "frame=   75 fps=0.0 q=-1.0 size=     256kB\r",
         false, "[mp4 @ 0x1] moov atom not found"},
        {"only the end of a long line", "ry/that/is/long/song.mp3: No such file or directory\n",
         true, "...ry/that/is/long/song.mp3: No such file or directory"},
        {"a last line without its line end", "Error while decoding stream #0:0", false,
         "Error while decoding stream #0:0"},
        {"the cause before the closing statistics and summary",
         "Error writing trailer of /w/newvideo/final.mp4: No space left on device\n"
         "frame=  250 fps=0.0 q=-1.0 Lsize=     137kB time=00:00:11.00 speed=12.8x    \r"
         "video:44kB audio:93kB subtitle:0kB other streams:0kB global headers:0kB\n"
         "Error closing file /w/newvideo/final.mp4: No space left on device\n"
         "[aac @ 0x55d99da8ea80] Qavg: 280.792\nConversion failed!\n",
         false,
         "Error closing file /w/newvideo/final.mp4: No space left on device; Conversion failed!"},
        {"a cause of FFmpeg's own error codes",
         "[mp3 @ 0x5] Failed to read frame size: Could not seek to 1026.\n"
         "/w/song.mp3: Invalid data found when processing input\n"
         "[aac @ 0x55] Qavg: nan\nConversion failed!\n",
         false, "/w/song.mp3: Invalid data found when processing input; Conversion failed!"},
        {"a cause among the last two stays where it is",
         "Could not write header for output file #0 (incorrect codec parameters ?): No space "
         "left on device\nConversion failed!\n",
         false,
         "Could not write header for output file #0 (incorrect codec parameters ?): No space "
         "left on device; Conversion failed!"},
        {"a line with an error's words but not as its cause",
         "Error: No space left on device is what I fear\n[mp4 @ 0x5] Another error\n"
         "Conversion failed!\n",
         false, "[mp4 @ 0x5] Another error; Conversion failed!"},
        {"the banner, the prompt and the statistics are no errors",
         "ffmpeg version 5.1.9-0+deb12u1 Copyright (c) 2000-2026 the FFmpeg developers\n"
         "  built with gcc 12 (Debian 12.2.0-14+deb12u1)\n"
         "Press [q] to stop, [?] for help\n"
         "Error initializing output stream 0:1 -- \n"
         "video:44kB audio:93kB subtitle:0kB other streams:0kB global headers:0kB\n"
         "[aac @ 0x5564d047f800] Qavg: nan\n",
         false, "Error initializing output stream 0:1 --"},
        {"a cut inside a character starts at the next whole one",
         "\xA8\xE6\x9B\xB2/\xE6\xAD\x8C.mp3: No such file or directory\n", true,
         "...\xE6\x9B\xB2/\xE6\xAD\x8C.mp3: No such file or directory"},
        {"a cut inside a four-byte character", "\x9F\x8E\xB5/song.mp3: Permission denied", true,
         ".../song.mp3: Permission denied"},
        {"nothing", "", false, ""},
        {"nothing but the banner", "  libavutil      57. 28.100 / 57. 28.100\n", false, ""},
    };
    for (const auto& c : cases) {
        // The case's name is printed on failure, as several cases share much of their text and the
        // expected line alone would not tell them apart.
        EXPECT_EQ(ffmpegErrorLines(c.tail, c.cut), c.expected) << c.name;
    }
}
