// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

// The TIFF structure of an EXIF block that says when its photo was taken: IFD0 pointing to an
// EXIF directory with DateTimeOriginal (date, "YYYY:MM:DD HH:MM:SS") and, unless offset is
// empty, OffsetTimeOriginal ("+HH:MM"), in big- or little-endian byte order.
std::vector<unsigned char> exifTakenAt(const std::string& date, const std::string& offset = {},
                                       bool bigEndian = true);

// Writes a small JPEG of one colour whose APP1 segment right after the start marker carries the
// EXIF block (a TIFF structure); none when exif is empty.
void writeJpegWithExif(const std::filesystem::path& file, const std::vector<unsigned char>& exif,
                       const cv::Scalar& bgr = cv::Scalar(40, 90, 160));
