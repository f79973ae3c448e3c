// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "frames/yuv_planes.h"

// The PSNR of b against a (of the same size) in dB, over the samples of all three planes alike,
// as FFmpeg's psnr filter averages them; kIdenticalPsnr when they are equal.
inline constexpr double kIdenticalPsnr = 100.0;
double psnr(const YuvPlanes& a, const YuvPlanes& b);
