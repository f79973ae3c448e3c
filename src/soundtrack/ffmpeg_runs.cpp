// SPDX-License-Identifier: GPL-3.0-or-later

#include "soundtrack/ffmpeg_runs.h"

#include <algorithm>
#include <cstdio>

namespace {

// A time in seconds as FFmpeg reads it, to the microsecond: "9.500000".
std::string secondsText(std::chrono::microseconds time)
{
    char text[32];
    std::snprintf(text, sizeof text, "%lld.%06lld", static_cast<long long>(time.count() / 1000000),
                  static_cast<long long>(time.count() % 1000000));
    return text;
}

}  // namespace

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

std::string fadeOutFilter(long long cutSeconds, std::optional<std::chrono::microseconds> songLength,
                          bool loop)
{
    using std::chrono::microseconds;
    microseconds end = std::chrono::seconds(cutSeconds);
    if (!loop && songLength) {
        end = std::min(end, *songLength);
    }
    const microseconds fade = std::min<microseconds>(kFadeOutLength, end);
    if (fade.count() <= 0) {
        return {};
    }
    return "afade=t=out:st=" + secondsText(end - fade) + ":d=" + secondsText(fade);
}

std::vector<std::string> cutArguments(const std::string& musicpath, const std::string& length,
                                      bool loop, const std::string& fadeFilter,
                                      const std::string& cutmusicpath)
{
    std::vector<std::string> arguments;
    if (loop) {
        arguments = {"-stream_loop", "-1"};
    }
    arguments.insert(arguments.end(), {"-i", musicpath, "-ss", "00:00:00", "-t", length});
    // Each repeat's timestamps start after the song's whole length, an MP3's encoder delay
    // included, so every repeat would leave a gap that -t counts as sound (0.1 s short in 5 s
    // of a looped 1 s MP3). Stamped afresh by the samples, the cut is as long as asked, and
    // the fade falls where it is meant to.
    std::string filters = loop ? "asetpts=N/SR/TB" : "";
    if (!fadeFilter.empty()) {
        filters += (filters.empty() ? "" : ",") + fadeFilter;
    }
    if (!filters.empty()) {
        arguments.insert(arguments.end(), {"-af", filters});
    }
    arguments.insert(arguments.end(), {"-acodec", "libmp3lame", "-q:a", "0"});
    arguments.push_back(cutmusicpath);
    return arguments;
}

std::vector<std::string> mergeArguments(const std::string& videopath,
                                        const std::string& cutmusicpath,
                                        const std::string& finalvideopath)
{
    return {"-i",  videopath, "-i",           cutmusicpath, "-c:v",       "copy",        "-c:a",
            "aac", "-strict", "experimental", "-movflags",  "+faststart", finalvideopath};
}
