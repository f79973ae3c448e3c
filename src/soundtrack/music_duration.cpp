// SPDX-License-Identifier: GPL-3.0-or-later

#include "soundtrack/music_duration.h"

#include "video/av_error.h"
#include "video/input_container.h"

std::optional<std::chrono::microseconds> musicDuration(const std::string& path)
{
    // "file:" keeps a path with a colon in it from being read as another protocol's URL.
    const auto music = InputContainer::open("file:" + path);
    if (!music) {
        return std::nullopt;
    }
    // The length of a file without a header that states it (an MP3 without a Xing header)
    // is only estimated here.
    const int found = avformat_find_stream_info(&music->context(), nullptr);
    forgetLoggedErrors();
    const std::int64_t duration = music->context().duration;
    if (found < 0 || duration == AV_NOPTS_VALUE || duration < 0) {
        return std::nullopt;
    }
    static_assert(AV_TIME_BASE == 1000000);
    return std::chrono::microseconds(duration);
}
