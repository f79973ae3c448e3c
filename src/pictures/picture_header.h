// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <vector>

#include <QByteArray>
#include <QImage>
#include <QImageIOHandler>
#include <QSize>

// What a picture file's header says, read without decoding the pixels. Formats none of the
// readers below know give an invalid size, no transformation, no format name and an invalid
// pixel format.
struct PictureHeader {
    QSize size;  // as stored, no orientation tag applied
    // The orientation tag as Qt names it: TransformationNone for no tag or tag 1, and one
    // combination of mirror, flip and quarter turn for each of the tags 2 to 8.
    QImageIOHandler::Transformations orientation = QImageIOHandler::TransformationNone;
    QByteArray format;  // Qt's name of the file's format: "jpeg", "png", "bmp", ...
    // The pixel format Qt would decode to: tells grey from colour, alpha and the bits of a
    // sample.
    QImage::Format pixelFormat = QImage::Format_Invalid;
    // For a JPEG that libjpeg can only decode after holding every coefficient of the whole
    // picture (a progressive one, or one whose first scan leaves out a component), at any
    // scale: the bytes of those coefficients. 0 for any other picture.
    std::size_t jpegCoefficientBytes = 0;
};

// Reads the header of the picture whose file content is bytes. Safe on any bytes.
PictureHeader readPictureHeader(const std::vector<unsigned char>& bytes);

// How many first bytes of a picture file readPictureHeader is given with its path: enough for
// the headers of JPEGs with large metadata (EXIF, colour profiles) before their first scan.
inline constexpr std::size_t kHeaderBytes = std::size_t{4} << 20;

// Reads the header of the picture file at path whose first bytes (kHeaderBytes at most) are
// start, without decoding it: a HEIF file's (HEIC, AVIF) through libheif
// (pictures/heif_picture.h); a TIFF's first directory through libtiff, wherever it lies in the
// file, with its orientation tag; a WebP's through libwebp; any other as the above. So a header
// is the same whichever of Qt's image format plugins a machine has. Throws std::runtime_error
// for a HEIF file libheif cannot read; an invalid size for any other unreadable file.
PictureHeader readPictureHeader(const std::string& path, const std::vector<unsigned char>& start);

// Whether OpenCV's decoding as stored already turns the picture upright by its orientation tag:
// a TIFF's, in all eight orientations and at every sample depth, flipping in place and
// transposing into a copy of the decoded samples.
bool decoderTurnsUpright(const PictureHeader& header);

// Whether the JPEG whose file content is bytes was cut short: it has a first scan and no
// end-of-picture marker after it, so its decoding fills the lower part with what libjpeg
// makes of missing data. False for anything but a JPEG.
bool isJpegCutShort(const std::vector<unsigned char>& bytes);

// Has Qt find its image plugins now, on the calling thread; call it on the main thread before
// any job. The first reader made scans the plugin folder, matching file names with a
// QRegularExpression, which leaves a thread-local destructor in Qt behind on that thread. Under
// MinGW such destructors can run after the thread's storage is freed and crash the thread as it
// ends: the fitting threads that read the headers must not be the first.
void findPictureReaders();
