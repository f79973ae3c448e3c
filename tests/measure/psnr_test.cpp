// SPDX-License-Identifier: GPL-3.0-or-later

#include "measure/psnr.h"

#include <cmath>

#include <gtest/gtest.h>

// The PSNR of planes against planes: equal ones at the cap, and the mean squared error over all
// their samples alike.
TEST(Psnr, OverTheSamplesOfAllThreePlanes)
{
    const YuvPlanes a = {cv::Mat(4, 4, CV_8UC1, cv::Scalar(100)),
                         cv::Mat(2, 2, CV_8UC1, cv::Scalar(100)),
                         cv::Mat(2, 2, CV_8UC1, cv::Scalar(100))};
    YuvPlanes b = copyOf(a);
    EXPECT_EQ(psnr(a, b), kIdenticalPsnr);
    b[1].setTo(106);  // 4 of 24 samples off by 6: a mean squared error of 6
    EXPECT_NEAR(psnr(a, b), 10 * std::log10(255.0 * 255.0 / 6), 1e-9);
}
