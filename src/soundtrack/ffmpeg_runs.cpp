// SPDX-License-Identifier: GPL-3.0-or-later

#include "soundtrack/ffmpeg_runs.h"

std::string ffmpegPath(const std::string& workingFolder)
{
#ifdef _WIN32
    return workingFolder + "/ffmpeg.exe";
#else
    return workingFolder + "/ffmpeg";
#endif
}

std::vector<std::string> cutArguments(const std::string& musicpath, const std::string& length,
                                      const std::string& codec, const std::string& cutmusicpath)
{
    return {"-i", musicpath, "-ss", "00:00:00", "-t", length, "-acodec", codec, cutmusicpath};
}

std::vector<std::string> mergeArguments(const std::string& videopath,
                                        const std::string& cutmusicpath,
                                        const std::string& finalvideopath)
{
    return {"-i",  videopath, "-i",           cutmusicpath, "-c:v",       "copy",        "-c:a",
            "aac", "-strict", "experimental", "-movflags",  "+faststart", finalvideopath};
}
