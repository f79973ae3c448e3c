// SPDX-License-Identifier: GPL-3.0-or-later

#include "soundtrack/merged_video.h"

#include <optional>

extern "C" {
#include <libavformat/avformat.h>
}

#include "video/video_check.h"

namespace {

// Whether the container at path holds an audio stream; none when FFmpeg cannot open it.
// OpenCV's reader, which counts the frames, shows the video stream alone.
std::optional<bool> holdsAudio(const std::string& path)
{
    AVFormatContext* container = nullptr;
    // "file:" keeps a path with a colon in it from being read as another protocol's URL;
    // the rest of the path goes to the file system byte for byte.
    const std::string url = "file:" + path;
    if (avformat_open_input(&container, url.c_str(), nullptr, nullptr) < 0) {
        return std::nullopt;
    }
    bool audio = false;
    for (unsigned i = 0; i < container->nb_streams; ++i) {
        audio = audio || container->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO;
    }
    avformat_close_input(&container);
    return audio;
}

}  // namespace

std::string mergedVideoFault(const std::string& path, long long silentFrames)
{
    if (std::string fault = videoFault(path, silentFrames); !fault.empty()) {
        return fault;
    }
    const std::optional<bool> audio = holdsAudio(path);
    if (!audio) {
        return "the video " + path + " is not whole: FFmpeg cannot open it";
    }
    if (!*audio) {
        return "the video " + path + " has no audio stream";
    }
    return {};
}
