// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>

#include "frames/yuv_planes.h"

// The words layer at path (a frame-sized PNG with alpha, pictures/caption_drawing.h's
// wordsLayer) as an overlay of the part it draws on, its colours in yuv420p as the video's
// frames are converted (video/yuv_converter.h), U's and V's alpha the mean of their four Y
// samples'. An overlay of no area for a layer that draws nothing. Throws naming the file when it
// cannot be read.
YuvOverlay readWordsLayer(const std::string& path);
