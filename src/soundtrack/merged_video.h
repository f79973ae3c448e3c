// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>

// Why the file at path is not a complete merged video: a whole video of the silent video's
// silentFrames frames (see videoFault) that also holds an audio stream, as FFmpeg's own
// libraries read its container. Empty when it is complete.
std::string mergedVideoFault(const std::string& path, long long silentFrames);
