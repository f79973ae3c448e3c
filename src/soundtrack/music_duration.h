// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <chrono>
#include <optional>
#include <string>

// How long the music at path plays, as FFmpeg's libraries read its container (estimated
// from the bit rate where the file does not say); none when they cannot open it or tell.
std::optional<std::chrono::microseconds> musicDuration(const std::string& path);
