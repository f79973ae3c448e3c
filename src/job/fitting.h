#pragma once

#include <optional>
#include <stop_token>
#include <string>

#include "job/frame_size.h"

// The stem of a picture's file name: its last path component without the last suffix,
// where a suffix counts only when its dot is neither the first nor the last character
// ("a.b.jpg" -> "a.b", "noext" -> "noext", ".jpg" -> ".jpg", "x." -> "x.").
std::string pictureStem(const std::string& imagename);

// Which side of the frame the scaled picture spans: the width in portrait (makeimg),
// the height in landscape (makeimg2).
enum class FitSide { width, height };

// Where the scaled picture lands on a W x H frame, in pixels.
struct ForegroundBox {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const ForegroundBox&) const = default;
};

// The foreground of a pw x ph picture: the fixed side equals the frame's; the other is
// trunc(frame side * picture side / other picture side), the product taken exactly and
// divided in double precision, capped at the frame's side and centred (the odd pixel of
// the free space goes below or to the right). The computed side may be 0.
ForegroundBox foregroundBox(FitSide side, int W, int H, int pw, int ph);

// Portrait: fits the picture to the frame's width W over a blurred copy of itself
// stretched to W x H, and saves it as workingFolder/midpics/<stem>.png.
// Throws std::runtime_error naming the picture when it cannot be fitted.
void makeimg(const std::string& imagename, int W, int H, const std::string& workingFolder);

// Landscape: the same, fitting the picture to the frame's height H.
void makeimg2(const std::string& imagename, int W, int H, const std::string& workingFolder);

// The frame size of an orientation (colorx 1 portrait, 0 landscape) for a template of
// orWidth x orHeight: portrait keeps it, landscape turns it on its side.
FrameSize frameSizeFor(int colorx, int orWidth, int orHeight);

// Fits every entry of the picture folder, in listing order, with the orientation's
// variant, into workingFolder/midpics. Stops at the first entry that cannot be fitted
// (throwing), leaving the pictures fitted before it. Returns the frame size, or nothing
// when no entry was fitted. Throws JobCancelled when stop is requested.
std::optional<FrameSize> fitPictureFolder(const std::string& orpicsdir, int colorx, int orWidth,
                                          int orHeight, const std::string& workingFolder,
                                          const std::stop_token& stop);
