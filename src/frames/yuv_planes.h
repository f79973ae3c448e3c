// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <array>

#include <opencv2/core.hpp>

#include "base/frame_size.h"

// The three planes of a yuv420p picture, 8 bits a sample: Y at full size, U and V at half
// width and height. As views into a frame they share its buffers.
using YuvPlanes = std::array<cv::Mat, 3>;

// New planes of a picture of size (even width and height), their samples not set.
YuvPlanes newPlanes(FrameSize size);

// The planes copied into buffers of their own.
YuvPlanes copyOf(const YuvPlanes& planes);

// Draws source scaled by scale (1 or more) about the picture's centre into target, whose planes
// are made at source's size unless they have it (as views into a frame, they keep writing into
// it): each plane's sample at (x, y) is the source's at c + (x - c) / scale, c the plane's
// centre, interpolated bicubically at sub-pixel positions, so that a run of slowly growing
// scales moves smoothly, without the steps of whole-pixel crops. Throws std::invalid_argument
// for a scale below 1.
void drawZoomed(const YuvPlanes& source, double scale, YuvPlanes& target);

// Draws (1 - amount) * a + amount * b into target, sample by sample, rounded.
void drawBlend(const YuvPlanes& a, const YuvPlanes& b, double amount, YuvPlanes& target);

// Something laid over a part of every frame at one place, as words are: its samples and its
// alpha (CV_8U, 0 transparent to 255 opaque) for each plane, at area's size and at half of it
// for U and V, and where it lies in the frame (even x, y, width and height).
struct YuvOverlay {
    YuvPlanes planes;
    YuvPlanes alpha;
    cv::Rect area;
};

// Draws overlay over target, sample by sample alpha * overlay + (1 - alpha) * target, rounded;
// the part of it outside target is left out.
void drawOver(const YuvOverlay& overlay, YuvPlanes& target);
