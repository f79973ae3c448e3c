// SPDX-License-Identifier: GPL-3.0-or-later

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <gtest/gtest.h>

#include "frames/yuv_planes.h"

namespace {

// The cubic convolution kernel of R. Keys (1981) with a = -0.5, as published.
double keysKernel(double d)
{
    d = std::abs(d);
    if (d < 1) {
        return 1.5 * d * d * d - 2.5 * d * d + 1;
    }
    if (d < 2) {
        return -0.5 * d * d * d + 2.5 * d * d - 4 * d + 2;
    }
    return 0;
}

// The zoomed plane's sample at (x, y), evaluated directly in floating point: the source's 4 x 4
// samples around c + (x - c) / scale, the edges repeated.
int directSample(const cv::Mat& source, double scale, int x, int y)
{
    const double atX = (source.cols - 1) / 2.0 + (x - (source.cols - 1) / 2.0) / scale;
    const double atY = (source.rows - 1) / 2.0 + (y - (source.rows - 1) / 2.0) / scale;
    double sum = 0;
    for (int j = static_cast<int>(std::floor(atY)) - 1; j <= std::floor(atY) + 2; ++j) {
        for (int i = static_cast<int>(std::floor(atX)) - 1; i <= std::floor(atX) + 2; ++i) {
            const int row = std::clamp(j, 0, source.rows - 1);
            const int col = std::clamp(i, 0, source.cols - 1);
            sum += keysKernel(atX - i) * keysKernel(atY - j) * source.at<unsigned char>(row, col);
        }
    }
    return std::clamp(static_cast<int>(std::lround(sum)), 0, 255);
}

}  // namespace

// The drawing works eight samples at a time in fixed point; every sample, up to the edges and
// in the columns left over from the eights, is within one level of the kernel evaluated
// directly, for slight and large scales, on noise (the hardest case for rounding).
TEST(Zoom, EverySampleIsTheBicubicKernelsWithinOneLevel)
{
    for (const FrameSize size : {FrameSize{46, 30}, FrameSize{1082, 18}, FrameSize{18, 70}}) {
        YuvPlanes source = newPlanes(size);
        cv::RNG rng(size.width);
        for (cv::Mat& plane : source) {
            rng.fill(plane, cv::RNG::UNIFORM, 0, 256);
        }
        YuvPlanes drawn = newPlanes(size);
        for (const double scale : {1.0003, 1.08, 3.7}) {
            drawZoomed(source, scale, drawn);
            for (int p = 0; p < 3; ++p) {
                int worst = 0;
                for (int y = 0; y < drawn[p].rows; ++y) {
                    for (int x = 0; x < drawn[p].cols; ++x) {
                        worst = std::max(worst, std::abs(drawn[p].at<unsigned char>(y, x) -
                                                         directSample(source[p], scale, x, y)));
                    }
                }
                EXPECT_LE(worst, 1)
                    << size.width << " x " << size.height << ", plane " << p << ", scale " << scale;
            }
        }
    }
}

// Below 1 the drawing would read outside the picture: it is refused.
TEST(Zoom, AScaleBelowOneIsRefused)
{
    const YuvPlanes source = newPlanes({16, 16});
    YuvPlanes drawn = newPlanes({16, 16});
    EXPECT_THROW(drawZoomed(source, 0.9, drawn), std::invalid_argument);
}
