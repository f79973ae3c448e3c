// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "pictures/picture_header.h"

// A picture file's header, read before the rest of the file.
struct PictureFile {
    std::string name;
    std::size_t fileBytes = 0;  // the file's size as its header was read
    PictureHeader header;
};

// Reads the header of imagename from its first bytes alone (readPictureHeader with the path;
// kHeaderBytes of the file at most). Throws std::runtime_error naming the file, with the
// reason decodeUprightPicture gives, when it is a folder, missing, no regular file or
// unreadable, or a HEIF file libheif cannot read.
PictureFile readPictureFile(const std::string& imagename);

// The picture in a file as the fitting takes it: decoded by OpenCV as stored, turned upright
// by the file's orientation tag (all eight of them; a picture without a tag, or with the tag
// of an upright picture, keeps its pixels), and made an 8-bit colour picture of 3 channels,
// or 4 when it has alpha:
// - grey (1 channel) is copied into all three colour channels; grey with alpha (2 channels)
//   likewise, its alpha dropped;
// - 16-bit samples are scaled to 8 bits as OpenCV's convertTo does with scale 1/257
//   (rounded); floating-point samples are taken as 0 to 1 and scaled by 255 (rounded,
//   saturated).
// Throws std::runtime_error naming the file when it is no picture OpenCV can decode: a
// folder, an unreadable, empty or undecodable file, or samples of another kind.
cv::Mat decodeUprightPicture(const std::string& imagename);

// The same of a file whose header is read, decoded at 1/reduction of its size: 1 for the full
// size, or 2, 4 or 8 for a JPEG, through OpenCV's reduced reads (grey for a grey JPEG, colour
// for any other, each side rounded up), and then turned upright by the tag as at full size.
// The file is read whole only now, and its bytes are dropped once decoded. A HEIF file is
// decoded by libheif instead (pictures/heif_picture.h), upright by its own transformations and
// never by a tag. With cutShort, tells whether the file is a JPEG cut short (isJpegCutShort),
// whose lower part libjpeg fills in. Throws std::invalid_argument for another reduction, or a
// reduction of anything but a JPEG.
cv::Mat decodeUprightPicture(const PictureFile& file, int reduction, bool* cutShort = nullptr);

// Checks imagename as decodeUprightPicture would take it, from the file's type and its first
// bytes alone, without decoding: throws the reason decodeUprightPicture would give when it is
// a folder, a missing, unreadable or empty file, anything but a regular file, or a file whose
// first bytes neither name a HEIF picture (base/file_content.h) nor are recognised by one of
// OpenCV's picture decoders. A file that passes may still fail
// to decode (its data broken after a sound header). Safe to call on several threads at once.
void checkPictureHeader(const std::string& imagename);
