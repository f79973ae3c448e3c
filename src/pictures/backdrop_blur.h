// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <opencv2/core.hpp>

// The backdrop's blur: cv::GaussianBlur(picture, blurred, Size(0, 0), 40, 0) with the
// default border, for 8-bit pictures with any number of channels. Gives the same pixels
// as OpenCV, many times faster; falls back to OpenCV's blur itself where it cannot be
// shown to give the same pixels.
cv::Mat blurBackdrop(const cv::Mat& picture);

// Whether blurBackdrop forms the blur itself, as it does with the OpenCV it was built for,
// rather than falling back to OpenCV's blur.
bool backdropBlurIsOwn();
