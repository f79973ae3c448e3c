// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <vector>

#include <opencv2/core.hpp>

// An 8-bit BGR picture, dark, with soft bright dots at the given offsets from its centre.
cv::Mat dots(cv::Size size, const std::vector<cv::Point2d>& offsets);

// The brightness-weighted centre of what stands above the background within radius of around.
cv::Point2d spotCentre(const cv::Mat& bgr, cv::Point2d around, int radius = 8);
