// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <filesystem>
#include <vector>

#include <opencv2/core.hpp>

// Encodes the picture (8-bit, 3 channels) as a JPEG of the highest quality whose header
// carries the given EXIF orientation tag (1 to 8) in an APP1 segment right after the
// start-of-image marker, the way cameras store it.
std::vector<unsigned char> jpegWithOrientation(const cv::Mat& picture, int orientation);

// Writes jpegWithOrientation(picture, orientation) to file.
void writeTaggedJpeg(const std::filesystem::path& file, const cv::Mat& picture, int orientation);

// Writes the picture (8 or 16 bits, 3 channels in BGR order) as an uncompressed RGB TIFF,
// through libtiff, whose first directory carries the given orientation tag (1 to 8).
void writeTaggedTiff(const std::filesystem::path& file, const cv::Mat& picture, int orientation);

// For each orientation tag, where the upright picture's pixel (x, y) is found in the stored
// picture of width w and height h: stored(x', y') with (x', y') = uprightSource(tag, w, h, x, y).
// Written pixel by pixel from the tags' definitions, independently of any library.
cv::Point uprightSource(int orientation, int w, int h, int x, int y);

// The upright picture of a stored picture with the given tag, by uprightSource.
cv::Mat uprightOf(const cv::Mat& stored, int orientation);

// The stored picture that shows the upright one with the given tag: uprightOf's inverse.
cv::Mat storedFor(const cv::Mat& upright, int orientation);
