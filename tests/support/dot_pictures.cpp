// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/dot_pictures.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

// Draws Gaussian dots and measures where a dot lies, so tests can check positions to fractions of
// a pixel.
cv::Mat dots(cv::Size size, const std::vector<cv::Point2d>& offsets)
{
    cv::Mat picture(size, CV_32FC1, cv::Scalar(16));
    // Pixel centres have whole coordinates, so a width of 100 has its middle at 49.5.
    const cv::Point2d centre((size.width - 1) / 2.0, (size.height - 1) / 2.0);
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
            for (const cv::Point2d& offset : offsets) {
                const double dx = x - centre.x - offset.x;
                const double dy = y - centre.y - offset.y;
                // One dot peaks at 16 + 220 = 236; overlapping dots add up, and the conversion to
                // 8 bits caps them at 255.
                picture.at<float>(y, x) +=
                    220.0f * std::exp(-(dx * dx + dy * dy) / (2 * 2.0 * 2.0));
            }
        }
    }
    cv::Mat grey, bgr;
    picture.convertTo(grey, CV_8UC1);
    cv::cvtColor(grey, bgr, cv::COLOR_GRAY2BGR);
    return bgr;
}

// The whole square window must lie inside the picture, as the loops don't clip it.
cv::Point2d spotCentre(const cv::Mat& bgr, cv::Point2d around, int radius)
{
    cv::Mat grey;
    cv::cvtColor(bgr, grey, cv::COLOR_BGR2GRAY);
    double sum = 0, sx = 0, sy = 0;
    for (int y = int(around.y) - radius; y <= int(around.y) + radius; ++y) {
        for (int x = int(around.x) - radius; x <= int(around.x) + radius; ++x) {
            // The threshold sits 8 above the background of 16, which therefore weighs nothing.
            const double weight = std::max(0.0, grey.at<unsigned char>(y, x) - 24.0);
            sum += weight;
            sx += weight * x;
            sy += weight * y;
        }
    }
    return {sx / sum, sy / sum};
}
