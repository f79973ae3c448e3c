// SPDX-License-Identifier: GPL-3.0-or-later

#include "pictures/picture_header.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

PictureHeader readPictureHeader(const std::vector<unsigned char>& bytes)
{
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::ReadOnly)) {
        return {};
    }
    QImageReader reader(&buffer);
    return {reader.size(), reader.transformation()};
}
