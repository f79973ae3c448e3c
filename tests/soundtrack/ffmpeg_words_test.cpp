// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include "soundtrack/ffmpeg_words.h"

TEST(FfmpegErrorLines, KeepTheLastTwoErrorLinesOfWhatFfmpegSaid)
{
    struct Case {
        const char* name;
        std::string tail;
        bool cut;
        const char* expected;
    };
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
        {"nothing", "", false, ""},
        {"nothing but the banner", "  libavutil      57. 28.100 / 57. 28.100\n", false, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ffmpegErrorLines(c.tail, c.cut), c.expected) << c.name;
    }
}
