// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <array>

#include <opencv2/core.hpp>

// The three planes of a yuv420p picture, 8 bits a sample: Y at full size, U and V at half
// width and height. As views into a frame they share its buffers.
using YuvPlanes = std::array<cv::Mat, 3>;

// The planes copied into buffers of their own.
YuvPlanes copyOf(const YuvPlanes& planes);

// Draws source scaled by scale (1 or more) about the picture's centre into target, of the same
// size: each plane's sample at (x, y) is the source's at c + (x - c) / scale, c the plane's
// centre, interpolated bicubically at sub-pixel positions, so that a run of slowly growing
// scales moves smoothly, without the steps of whole-pixel crops.
void drawZoomed(const YuvPlanes& source, double scale, YuvPlanes& target);

// Draws (1 - amount) * a + amount * b into target, sample by sample, rounded.
void drawBlend(const YuvPlanes& a, const YuvPlanes& b, double amount, YuvPlanes& target);
