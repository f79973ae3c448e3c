// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <filesystem>
#include <string>

#include <opencv2/core.hpp>

// The HEIC variant of vexilo_bench's phone photos (--phone-photos --heic): the sixty 4032 x 3024
// photographs of the JPEG scenario, encoded once more as HEIC with libheif (x265) at run time,
// and each folder fitted to the 1080 x 1920 portrait frame as a job fits it (two side by side,
// within the fitting's budget). Prints for both the fitting's wall-clock and processor time,
// the files' mean size and the HEIC's PSNR against the JPEG's pixels it was encoded from; then
// the decoding alone, one picture after the other (OpenCV's for the JPEGs, libheif's for the
// HEICs, with libavcodec's HEVC decoder and again with libde265's, and the largest difference
// between their pixels), as the part of the fitting that libheif's decoding takes. repeat runs both
// fittings that many times, in alternating order, and prints the medians. The target: HEIC fitting
// / JPEG fitting <= 1.5. inputs, when not empty, is a folder that keeps the photos between runs
// (made there the first time, as its pics and heic folders), so that programs built otherwise
// fit the same files; otherwise they are made in a scratch folder and removed. Returns the
// program's exit status.
int runHeicPhonePhotosBench(int repeat, const std::string& inputs);

// Encodes an 8-bit BGR picture as HEIC with libheif's x265 encoder at the given quality, at
// x265's fastest preset. Throws std::runtime_error with libheif's message.
void writeHeic(const std::filesystem::path& file, const cv::Mat& bgr, int quality);
