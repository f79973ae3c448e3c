// SPDX-License-Identifier: GPL-3.0-or-later

#include "av/system_error_text.h"

#include <map>
#include <mutex>
#include <string>

extern "C" {
#include <libavutil/error.h>
}

// FFmpeg's Windows build has no strerror_r and describes the error numbers from its own table,
// which the program's libraries share with ffmpeg.exe; a number outside it gets "Error number N
// occurred", which names no cause.
const char* systemErrorText(int error)
{
    static std::mutex mutex;
    static std::map<int, std::string> texts;
    const std::lock_guard lock(mutex);
    auto [found, added] = texts.try_emplace(error);
    if (added) {
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        if (av_strerror(AVERROR(error), text, sizeof text) == 0) {
            found->second = text;
        }
    }
    return found->second.empty() ? nullptr : found->second.c_str();
}
