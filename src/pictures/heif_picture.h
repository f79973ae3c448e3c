// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "pictures/picture_header.h"

// HEIF pictures (HEIC, AVIF), read through libheif. Of a file only the primary image counts,
// as libheif composes it (the tiles of a grid image put together) and turns it upright by the
// file's own transformations (rotation, mirror, clean aperture). An EXIF orientation the file
// also carries is never applied: it describes the picture as coded, before those
// transformations. HEVC is decoded by libavcodec (pictures/hevc_decoder.h).

// The header of the HEIF file at path, read from its boxes without decoding: the primary
// image's size as shown, format "heif", no orientation (libheif applies it) and the pixel
// format it decodes to (8-bit colour, or 16-bit for more than 8 bits; with alpha or not).
// Throws std::runtime_error with libheif's message when libheif cannot read it.
PictureHeader readHeifHeader(const std::string& path);

// The primary image of the HEIF file at path, upright, as an 8-bit BGR picture, BGRA with
// alpha; samples of more than 8 bits scaled to 8 as 16-bit ones are (picture_decoding.h).
// decoderId names the decoder libheif decodes it with (heif_decoding_options::decoder_id, as
// "libde265"); null for the one libheif chooses. Throws std::runtime_error with libheif's
// message when it cannot be decoded.
cv::Mat decodeHeifPicture(const std::string& path, const char* decoderId = nullptr);

// The primary image's first Exif metadata item as libheif gives it, read from the file's boxes
// without decoding: a 4-byte big-endian offset to the TIFF header, then the EXIF data. Empty
// when the image has none. Throws std::runtime_error with libheif's message when libheif cannot
// read the file.
std::vector<unsigned char> readHeifExif(const std::string& path);

// The primary image's XMP packet (its "mime" metadata item of content type
// "application/rdf+xml") as libheif gives it; empty when the image has none. Throws
// std::runtime_error with libheif's message when libheif cannot read the file.
std::vector<unsigned char> readHeifXmp(const std::string& path);
