// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <functional>
#include <string>

#include "frames/yuv_planes.h"

// Decodes the video stream of the video at path in order through FFmpeg's libraries and hands
// each frame to take as views of its yuv420p planes, valid during the call; returns the number of
// frames. Throws AvError when the file cannot be opened or decoded, or its frames are not yuv420p.
long long decodeVideo(const std::string& path, const std::function<void(const YuvPlanes&)>& take);

// As decodeVideo, each frame handed with the type of picture it was coded as: 'I', 'P' or 'B'
// (av_get_picture_type_char; '?' when the decoder does not say).
long long decodeTypedVideo(const std::string& path,
                           const std::function<void(const YuvPlanes&, char)>& take);
