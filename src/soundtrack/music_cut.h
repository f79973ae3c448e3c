// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <stop_token>
#include <string>

#include "soundtrack/ffmpeg_words.h"
#include "soundtrack/music_effects.h"

// Cuts musicpath from its start to length (seconds is the same length as a number) into
// cutmusicpath with the program ffmpeg. With no effect on, the stream is copied and, when
// that fails, cut again encoded to MP3; with one on, it is encoded once, looped and faded as
// effects say. A cut counts only when ffmpeg exited with status 0 and left a file that is
// not empty; what a failed cut leaves is removed. Throws JobCancelled, having ended ffmpeg,
// once stop is requested, also while it reads the song's length for the fade.
FfmpegFailure cutMusic(const std::string& ffmpeg, const std::string& musicpath,
                       const std::string& length, long long seconds, const MusicEffects& effects,
                       const std::string& cutmusicpath, const std::stop_token& stop);
