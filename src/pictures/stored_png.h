// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <vector>

#include <opencv2/core.hpp>

// An 8-bit, 3-channel BGR picture as the bytes of an RGB PNG file of 8 bits a sample, stored
// rather than compressed (zlib level 0) and without row filters: OpenCV's PNG writer at level 0
// still tries every row filter on every row, which takes three times as long and, with
// nothing compressed, saves not a byte. Any PNG reader gives back the picture's pixels.
// Throws std::runtime_error when libpng fails.
std::vector<unsigned char> storedPng(const cv::Mat& picture);
