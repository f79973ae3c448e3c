// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>

// Which side of the frame the scaled picture spans: the width in portrait, the height in
// landscape.
enum class FitSide { width, height };

// Where the scaled picture lands on a W x H frame, in pixels.
struct ForegroundBox {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const ForegroundBox&) const = default;
};

// How near a picture's aspect must be to the frame's for the picture to fill the frame
// stretched: the larger of the two aspect ratios (width over height) at most 1/kStretchDivisor
// above the smaller, 1 %. Stretching that little cannot be seen; a band of backdrop a pixel high
// can.
inline constexpr std::int64_t kStretchDivisor = 100;

// Whether a pw x ph picture's aspect is that near a W x H frame's, compared exactly:
// max(pw * H, ph * W) - min(pw * H, ph * W) <= min(pw * H, ph * W) / kStretchDivisor.
bool nearFrameAspect(int W, int H, int pw, int ph);

// The foreground of a pw x ph picture: the fixed side equals the frame's; the other is
// trunc(frame side * picture side / other picture side), the product taken exactly and
// divided in double precision, at least 1, and centred (the odd pixel of the free space goes
// below or to the right). A picture whose other side would reach the frame's (relatively taller
// than the frame fitted to its width, or wider fitted to its height) fills the frame when its
// aspect is near the frame's (nearFrameAspect); any other is fitted the other way round, its
// other side spanning the frame, so that no picture is stretched beyond that.
ForegroundBox foregroundBox(FitSide side, int W, int H, int pw, int ph);
