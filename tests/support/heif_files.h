// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <libheif/heif.h>
#include <opencv2/core.hpp>

// How a HEIF test file is written.
struct HeifWriting {
    heif_compression_format compression = heif_compression_HEVC;
    // The rotation and mirror written as the file's own transformations (irot, imir), as
    // phones store portrait photos.
    heif_orientation orientation = heif_orientation_normal;
    // An EXIF orientation tag (1 to 8) in the file's metadata as well; 0 for no EXIF.
    int exifOrientation = 0;
    int quality = 90;
    // An EXIF block of its own (a TIFF structure) instead of the orientation's, when not empty.
    std::vector<unsigned char> exif;
    // An XMP packet in the file's metadata, when not empty.
    std::string xmp;
};

// Whether libheif here can write files of the compression (x265 for HEVC, aom for AV1).
bool canWriteHeif(heif_compression_format compression);

// Writes picture (BGR or BGRA; 8-bit, or 16-bit holding 10-bit samples, 0 to 1023) to file
// as a HEIF file with libheif's encoder. Adds a test failure, naming libheif's message, when
// that fails.
void writeHeif(const std::filesystem::path& file, const cv::Mat& picture,
               const HeifWriting& writing = {});
