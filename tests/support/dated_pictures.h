// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <opencv2/core.hpp>

// The TIFF structure of an EXIF block that says when its photo was taken: IFD0 pointing to an
// EXIF directory with DateTimeOriginal (date, "YYYY:MM:DD HH:MM:SS") and, unless offset is
// empty, OffsetTimeOriginal ("+HH:MM"), in big- or little-endian byte order.
std::vector<unsigned char> exifTakenAt(const std::string& date, const std::string& offset = {},
                                       bool bigEndian = true);

// The TIFF structure of an EXIF block whose IFD0 holds only an ImageDescription of text.
std::vector<unsigned char> exifDescribed(const std::string& text);

// An XMP packet whose dc:description holds alternatives, language ("x-default", "zh-CN") then
// text.
std::string xmpDescribed(const std::vector<std::pair<std::string, std::string>>& alternatives);

// The body of a JPEG's APP1 segment that carries an XMP packet.
std::vector<unsigned char> xmpSegment(const std::string& xmp);

// The body of a JPEG's APP1 segment that carries an EXIF block (a TIFF structure).
std::vector<unsigned char> exifSegment(const std::vector<unsigned char>& exif);

// Writes a small JPEG of one colour with APP1 segments of the given bodies (each beginning
// with its name, "Exif\0\0" and the like) right after the start marker.
void writeJpegWithApp1(const std::filesystem::path& file,
                       const std::vector<std::vector<unsigned char>>& bodies,
                       const cv::Scalar& bgr = cv::Scalar(40, 90, 160));

// Writes a small PNG of one colour with text chunks before its picture data: each a type
// ("tEXt", "iTXt") and its body.
void writePngWithText(const std::filesystem::path& file,
                      const std::vector<std::pair<std::string, std::string>>& chunks);

// Writes a small JPEG of one colour whose APP1 segment right after the start marker carries the
// EXIF block (a TIFF structure); none when exif is empty.
void writeJpegWithExif(const std::filesystem::path& file, const std::vector<unsigned char>& exif,
                       const cv::Scalar& bgr = cv::Scalar(40, 90, 160));
