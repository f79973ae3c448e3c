// SPDX-License-Identifier: GPL-3.0-or-later

#include "pictures/picture_header.h"

#include <algorithm>

#include <QBuffer>
#include <QImageReader>

namespace {

// The bytes of libjpeg's whole-picture coefficient buffer for a JPEG that needs one, read
// from its frame header (SOFn) and first scan header (SOS): per component, its blocks rounded
// up to whole sampling units, 64 coefficients of 2 bytes each. 0 for a JPEG decoded scan line
// by scan line, or bytes that are no JPEG.
std::size_t wholePictureCoefficientBytes(const std::vector<unsigned char>& bytes)
{
    const auto byteAt = [&](std::size_t at) -> unsigned {
        return at < bytes.size() ? bytes[at] : 0;
    };
    const auto wordAt = [&](std::size_t at) { return byteAt(at) << 8 | byteAt(at + 1); };
    if (byteAt(0) != 0xFF || byteAt(1) != 0xD8) {
        return 0;
    }
    bool progressive = false;
    std::size_t width = 0;
    std::size_t height = 0;
    std::vector<std::pair<unsigned, unsigned>> sampling;  // horizontal, vertical
    std::size_t at = 2;
    while (at + 4 <= bytes.size() && byteAt(at) == 0xFF) {
        const unsigned marker = byteAt(at + 1);
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        const std::size_t segment = at + 4;
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            progressive = (marker & 0x03) == 0x02;  // SOF2, SOF6, SOF10, SOF14
            height = wordAt(segment + 1);
            width = wordAt(segment + 3);
            const unsigned components = byteAt(segment + 5);
            for (unsigned c = 0; c < components; ++c) {
                const unsigned factors = byteAt(segment + 6 + 3 * c + 1);
                sampling.emplace_back(std::max(1u, factors >> 4), std::max(1u, factors & 0x0F));
            }
        } else if (marker == 0xDA) {  // the first scan
            if (sampling.empty()) {
                return 0;
            }
            const bool allInFirstScan = byteAt(segment) == sampling.size();
            if (!progressive && allInFirstScan) {
                return 0;
            }
            unsigned hMax = 1;
            unsigned vMax = 1;
            for (const auto& [h, v] : sampling) {
                hMax = std::max(hMax, h);
                vMax = std::max(vMax, v);
            }
            const auto blocks = [](std::size_t samples, unsigned factor, unsigned maxFactor,
                                   unsigned unit) {
                const std::size_t inBlocks =
                    (samples * factor + 8 * maxFactor - 1) / (8 * maxFactor);
                return (inBlocks + unit - 1) / unit * unit;
            };
            std::size_t total = 0;
            for (const auto& [h, v] : sampling) {
                total += blocks(width, h, hMax, h) * blocks(height, v, vMax, v) * 64 * 2;
            }
            return total;
        }
        at += 2 + wordAt(at + 2);
    }
    return 0;
}

}  // namespace

PictureHeader readPictureHeader(const std::vector<unsigned char>& bytes)
{
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::ReadOnly)) {
        return {};
    }
    QImageReader reader(&buffer);
    PictureHeader header{reader.size(), reader.transformation(), reader.format(),
                         reader.imageFormat(), 0};
    if (header.format == "jpeg") {
        header.jpegCoefficientBytes = wholePictureCoefficientBytes(bytes);
    }
    return header;
}
