// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <vector>

#include <QByteArray>
#include <QImage>
#include <QImageIOHandler>
#include <QSize>

// What a picture file's header says, read by Qt's image reader without decoding the pixels.
// Formats Qt cannot read give an invalid size, no transformation, no format name and an
// invalid pixel format.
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
