// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <stop_token>
#include <string>
#include <vector>

#include "base/frame_size.h"
#include "pictures/caption_drawing.h"
#include "pictures/foreground_box.h"
#include "pictures/memory_budget.h"

// The stem of a picture's file name: its last path component without the last suffix,
// where a suffix counts only when its dot is neither the first nor the last character
// ("a.b.jpg" -> "a.b", "noext" -> "noext", ".jpg" -> ".jpg", "x." -> "x.").
std::string pictureStem(const std::string& imagename);

// The frame size of an orientation (colorx 1 portrait, 0 landscape) for a template of
// orWidth x orHeight: portrait keeps it, landscape turns it on its side.
FrameSize frameSizeFor(int colorx, int orWidth, int orHeight);

// Reads the picture upright (pictures/picture_decoding.h) and fits it to a W x H frame: scaled
// into the box foregroundBox gives for the side, over a blurred copy of itself stretched to the
// whole frame, alpha dropped, colours as stored. Returns the fitted picture
// as PNG bytes (8-bit, 3 channels). Throws std::runtime_error naming the picture. Safe to
// call on several threads at once.
//
// Memory: before decoding, the peak of the fitting is estimated from the picture's header
// (planDecoding, with the whole budget's total as a picture's limit) and reserved in budget
// until the fitting ends, waiting while fittings side by side hold too much of it. A JPEG
// whose fitting would pass the limit is decoded at the smallest reduction that keeps within
// it and placed as at its full size; a picture that would pass it even so is refused with the
// reason (tooLargeReason), before it is decoded. The file is read whole only once its memory
// is reserved. With cutShort, tells whether the picture is a JPEG cut short (isJpegCutShort).
// Throws JobCancelled, having decoded nothing, when stop is requested before its memory is
// reserved. With words, they are drawn over the fitted picture (drawWords).
std::vector<unsigned char> fitPictureToPng(const std::string& imagename, FitSide side, int W, int H,
                                           MemoryBudget& budget, bool* cutShort = nullptr,
                                           const std::stop_token& stop = {},
                                           const WordsOverlay* words = nullptr);

// The same within a budget of its own of kFittingMemoryBudget (pictures/decoding_cost.h).
std::vector<unsigned char> fitPictureToPng(const std::string& imagename, FitSide side, int W,
                                           int H);

// Writes the PNG bytes of imagename's fitted picture to path, replacing any file there.
// Throws naming both files.
void saveFittedPicture(const std::vector<unsigned char>& png, const std::string& path,
                       const std::string& imagename);
