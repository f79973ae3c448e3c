// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>

#include "base/frame_size.h"

// The template picture's stored width and height (no orientation tag applied), read from
// its header (readPictureHeader, the same whichever image format plugins Qt has), so that a
// large picture, or one damaged after its header, serves; any other picture OpenCV decodes
// serves by its decoded size. Throws std::runtime_error naming the file when it is no picture or
// smaller than kSmallestTemplateSide either way.
FrameSize readTemplateSize(const std::string& backpic);

// The frames' colour conversion takes the pixels two by two (4:2:0), so a side of a single
// pixel has no pair to take.
inline constexpr int kSmallestTemplateSide = 2;
