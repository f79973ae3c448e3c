// SPDX-License-Identifier: GPL-3.0-or-later

#include "pictures/picture_header.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string_view>

#include <tiffio.h>
#include <webp/decode.h>
#include <QBuffer>
#include <QImageReader>

#include "base/file_content.h"
#include "base/path_text.h"
#include "pictures/heif_picture.h"

using namespace std::string_view_literals;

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

// The first scan's header (SOS) of a JPEG: where its entropy-coded data begins; 0 when the
// bytes hold none.
std::size_t firstScanEnd(const std::vector<unsigned char>& bytes)
{
    std::size_t at = 2;
    while (at + 4 <= bytes.size() && bytes[at] == 0xFF) {
        const unsigned marker = bytes[at + 1];
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        const std::size_t end = at + 2 + (std::size_t{bytes[at + 2]} << 8 | bytes[at + 3]);
        if (marker == 0xDA) {
            return end;
        }
        at = end;
    }
    return 0;
}

// The transformation of a TIFF orientation tag, whose values are those of EXIF's, as Qt names
// them for a JPEG.
QImageIOHandler::Transformations tiffTransformation(std::uint16_t orientation)
{
    switch (orientation) {
        case ORIENTATION_TOPRIGHT:
            return QImageIOHandler::TransformationMirror;
        case ORIENTATION_BOTRIGHT:
            return QImageIOHandler::TransformationRotate180;
        case ORIENTATION_BOTLEFT:
            return QImageIOHandler::TransformationFlip;
        case ORIENTATION_LEFTTOP:
            return QImageIOHandler::TransformationFlipAndRotate90;
        case ORIENTATION_RIGHTTOP:
            return QImageIOHandler::TransformationRotate90;
        case ORIENTATION_RIGHTBOT:
            return QImageIOHandler::TransformationMirrorAndRotate90;
        case ORIENTATION_LEFTBOT:
            return QImageIOHandler::TransformationRotate270;
        default:
            return QImageIOHandler::TransformationNone;
    }
}

// What OpenCV decodes a TIFF to, from its first directory, read by libtiff from the file
// (the directory may lie anywhere in it): grey with or without alpha stays one channel.
PictureHeader readTiffHeader(const std::string& path)
{
    // A header libtiff finds fault with is told by the size it gives, not on standard error;
    // the handlers of this one file only, so that OpenCV's stay as they are.
    const auto quiet = [](TIFF*, void*, const char*, const char*, va_list) { return 1; };
    const std::unique_ptr<TIFFOpenOptions, decltype(&TIFFOpenOptionsFree)> options(
        TIFFOpenOptionsAlloc(), TIFFOpenOptionsFree);
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), quiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), quiet, nullptr);
    // Read through a stream opened by the program's own path rules: libtiff's TIFFOpen takes a
    // narrow name, which Windows reads in the ANSI code page.
    std::ifstream file(pathOf(path), std::ios::binary);
    if (!file) {
        return {};
    }
    TIFF* tiff = TIFFClientOpenExt(
        path.c_str(), "rm", &file,
        [](thandle_t handle, void* data, tmsize_t size) -> tmsize_t {
            std::ifstream& in = *static_cast<std::ifstream*>(handle);
            in.clear();
            in.read(static_cast<char*>(data), size);
            return in.gcount();
        },
        [](thandle_t, void*, tmsize_t) -> tmsize_t { return -1; },
        [](thandle_t handle, toff_t offset, int whence) -> toff_t {
            std::ifstream& in = *static_cast<std::ifstream*>(handle);
            in.clear();
            in.seekg(static_cast<std::streamoff>(offset), whence == SEEK_END   ? std::ios::end
                                                          : whence == SEEK_CUR ? std::ios::cur
                                                                               : std::ios::beg);
            return in ? static_cast<toff_t>(in.tellg()) : static_cast<toff_t>(-1);
        },
        [](thandle_t) { return 0; },
        [](thandle_t handle) -> toff_t {
            std::ifstream& in = *static_cast<std::ifstream*>(handle);
            in.clear();
            const std::streampos at = in.tellg();
            in.seekg(0, std::ios::end);
            const std::streampos end = in.tellg();
            in.seekg(at);
            return static_cast<toff_t>(end);
        },
        [](thandle_t, void**, toff_t*) { return 0; }, [](thandle_t, void*, toff_t) {},
        options.get());  // m: read, not map, the file
    if (tiff == nullptr) {
        return {};
    }
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint16_t samples = 1;
    std::uint16_t bits = 1;
    std::uint16_t sampleFormat = SAMPLEFORMAT_UINT;
    std::uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &sampleFormat);
    TIFFGetField(tiff, TIFFTAG_ORIENTATION, &orientation);
    TIFFClose(tiff);
    const bool grey = samples <= 2;
    const bool alpha = samples >= 4;
    QImage::Format format = grey    ? QImage::Format_Grayscale8
                            : alpha ? QImage::Format_ARGB32
                                    : QImage::Format_RGB888;
    if (sampleFormat == SAMPLEFORMAT_IEEEFP) {
        format = alpha ? QImage::Format_RGBA32FPx4 : QImage::Format_RGBX32FPx4;
    } else if (bits > 8) {
        format = grey    ? QImage::Format_Grayscale16
                 : alpha ? QImage::Format_RGBA64
                         : QImage::Format_RGBX64;
    }
    if (width > INT32_MAX || height > INT32_MAX) {
        return {};
    }
    return {QSize(static_cast<int>(width), static_cast<int>(height)),
            tiffTransformation(orientation), "tiff", format, 0};
}

PictureHeader readWebpHeader(const std::vector<unsigned char>& start)
{
    WebPBitstreamFeatures features{};
    if (WebPGetFeatures(start.data(), start.size(), &features) != VP8_STATUS_OK) {
        return {};
    }
    return {QSize(features.width, features.height), QImageIOHandler::TransformationNone, "webp",
            features.has_alpha ? QImage::Format_ARGB32 : QImage::Format_RGB888, 0};
}

}  // namespace

bool isJpegCutShort(const std::vector<unsigned char>& bytes)
{
    if (!hasSignature(bytes, "\xFF\xD8")) {
        return false;
    }
    // In the coded data that follows, a byte 0xFF is followed by 0x00 or a marker, and the
    // first end-of-picture marker ends the picture; whatever a phone appends after it (a
    // motion photo's video, a maker's trailer) comes later.
    const std::size_t scan = firstScanEnd(bytes);
    if (scan == 0) {
        return false;
    }
    const unsigned char* at = bytes.data() + std::min(scan, bytes.size());
    const unsigned char* end = bytes.data() + bytes.size();
    while ((at = static_cast<const unsigned char*>(std::memchr(at, 0xFF, end - at))) != nullptr &&
           at + 1 < end) {
        if (at[1] == 0xD9) {
            return false;
        }
        ++at;
    }
    return true;
}

PictureHeader readPictureHeader(const std::string& path, const std::vector<unsigned char>& start)
{
    if (contentOf(start.data(), start.size()) == FileContent::heifPicture) {
        return readHeifHeader(path);
    }
    // TIFF and WebP through the libraries OpenCV decodes them with, before Qt's reader: Qt
    // reads them only where its image format plugins are installed, and its plugins tell less
    // (no pixel format for a WebP).
    if (hasSignature(start, "II*\0"sv) || hasSignature(start, "MM\0*"sv) ||
        hasSignature(start, "II+\0"sv) || hasSignature(start, "MM\0+"sv)) {
        return readTiffHeader(path);
    }
    if (hasSignature(start, "RIFF") && hasSignature(start, "WEBP", 8)) {
        return readWebpHeader(start);
    }
    return readPictureHeader(start);
}

bool decoderTurnsUpright(const PictureHeader& header)
{
    return header.format == "tiff";
}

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

void findPictureReaders()
{
    QImageReader::supportedImageFormats();
}
