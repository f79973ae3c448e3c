// SPDX-License-Identifier: GPL-3.0-or-later

#include "measure/psnr.h"

#include <algorithm>
#include <cmath>

#include <opencv2/core.hpp>

double psnr(const YuvPlanes& a, const YuvPlanes& b)
{
    double squares = 0;
    double samples = 0;
    for (int p = 0; p < 3; ++p) {
        // The L2 norm is a square root, so squaring it gives back the sum of squared differences.
        const double norm = cv::norm(a[p], b[p], cv::NORM_L2);
        squares += norm * norm;
        samples += static_cast<double>(a[p].total());
    }
    if (squares == 0) {
        return kIdenticalPsnr;
    }
    // If each sample is off by 1, this gives about 48.1 dB; the cap keeps nearly equal large
    // frames from exceeding the value for identical ones.
    return std::min(kIdenticalPsnr, 10 * std::log10(255.0 * 255.0 * samples / squares));
}
