// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <optional>
#include <string>

// The number of whole frames the video stream of the video at path holds: its packets that
// libavformat reads from the file in full, one frame each. A file cut short holds fewer than its
// index lists. None when libavformat cannot open the file or finds no video stream in it: no
// file, no media file, no index (as when an MP4 file whose index comes last was cut short, or
// one whose index comes first was cut within it), or a video of no frames, whose stream
// libavformat leaves out.
std::optional<long long> storedFrameCount(const std::string& path);

// Why the file at path is not a whole video of frameCount frames, naming the file; empty
// when it is one. Since no video of no frames shows its stream, for a frameCount of 0 any
// file that is not empty counts as whole.
std::string videoFault(const std::string& path, long long frameCount);
