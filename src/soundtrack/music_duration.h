// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <chrono>
#include <optional>
#include <stop_token>
#include <string>

// How long the music at path plays, as FFmpeg's libraries read it: the length its container
// states or finds from its timestamps, or, where the container only estimates it from the
// bit rate (an MP3 without a length header whose bit rate varies, an ADTS AAC file), the end
// of its audio stream's last packet, read to the file's end. None when the file is no regular
// file (a FIFO or a device could hold the reading for ever) or the libraries cannot open it
// or tell. Every read of the file ends once stop is requested, and then it throws
// JobCancelled.
std::optional<std::chrono::microseconds> musicDuration(const std::string& path,
                                                       const std::stop_token& stop);
