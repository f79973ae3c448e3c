// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <vector>

#include <QImageIOHandler>
#include <QSize>

// What a picture file's header says, read by Qt's image reader without decoding the pixels.
// Formats Qt cannot read give an invalid size and no transformation.
struct PictureHeader {
    QSize size;  // as stored, no orientation tag applied
    // The orientation tag as Qt names it: TransformationNone for no tag or tag 1, and one
    // combination of mirror, flip and quarter turn for each of the tags 2 to 8.
    QImageIOHandler::Transformations orientation = QImageIOHandler::TransformationNone;
};

// Reads the header of the picture whose file content is bytes. Safe on any bytes.
PictureHeader readPictureHeader(const std::vector<unsigned char>& bytes);
