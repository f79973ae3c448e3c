// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/tagged_pictures.h"

#include <cstdint>
#include <fstream>
#include <stdexcept>

#include <tiffio.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

std::vector<unsigned char> jpegWithOrientation(const cv::Mat& picture, int orientation)
{
    std::vector<unsigned char> jpeg;
    if (!cv::imencode(".jpg", picture, jpeg, {cv::IMWRITE_JPEG_QUALITY, 100})) {
        throw std::runtime_error("cannot encode a test JPEG");
    }
    // APP1: "Exif\0\0", a big-endian TIFF header, and IFD0 with one entry: tag 0x0112
    // (orientation), type 3 (SHORT), count 1, the value in the entry's first two bytes.
    const auto tag = static_cast<unsigned char>(orientation);
    const std::vector<unsigned char> app1 = {
        0xFF, 0xE1, 0x00, 0x22,                          // marker, length 34
        'E',  'x',  'i',  'f',  0x00, 0x00,              // identifier
        'M',  'M',  0x00, 0x2A, 0x00, 0x00, 0x00, 0x08,  // TIFF header, IFD0 at 8
        0x00, 0x01,                                      // one entry
        0x01, 0x12, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01,
        0x00, tag,  0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // no next IFD
    };
    jpeg.insert(jpeg.begin() + 2, app1.begin(), app1.end());
    return jpeg;
}

void writeTaggedJpeg(const std::filesystem::path& file, const cv::Mat& picture, int orientation)
{
    const std::vector<unsigned char> bytes = jpegWithOrientation(picture, orientation);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + file.string());
    }
}

void writeTaggedTiff(const std::filesystem::path& file, const cv::Mat& picture, int orientation)
{
    if (picture.channels() != 3 || (picture.depth() != CV_8U && picture.depth() != CV_16U)) {
        throw std::invalid_argument("a tagged test TIFF is 8 or 16 bits, 3 channels");
    }
    cv::Mat rgb;
    cv::cvtColor(picture, rgb, cv::COLOR_BGR2RGB);
    TIFF* tiff = TIFFOpen(file.string().c_str(), "w");
    if (tiff == nullptr) {
        throw std::runtime_error("cannot write " + file.string());
    }
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(rgb.cols));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(rgb.rows));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, rgb.depth() == CV_8U ? 8 : 16);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, static_cast<std::uint32_t>(rgb.rows));
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, static_cast<std::uint16_t>(orientation));
    bool written = true;
    for (int y = 0; y < rgb.rows && written; ++y) {
        written = TIFFWriteScanline(tiff, rgb.ptr(y), static_cast<std::uint32_t>(y), 0) == 1;
    }
    TIFFClose(tiff);
    if (!written) {
        throw std::runtime_error("cannot write " + file.string());
    }
}

cv::Point uprightSource(int orientation, int w, int h, int x, int y)
{
    switch (orientation) {
        case 1:  // upright
            return {x, y};
        case 2:  // mirrored left to right
            return {w - 1 - x, y};
        case 3:  // turned half round
            return {w - 1 - x, h - 1 - y};
        case 4:  // flipped top to bottom
            return {x, h - 1 - y};
        case 5:  // transposed: the stored rows are the upright columns
            return {y, x};
        case 6:  // stored a quarter turn anticlockwise: shown turned a quarter clockwise
            return {y, h - 1 - x};
        case 7:  // transverse
            return {w - 1 - y, h - 1 - x};
        case 8:  // stored a quarter turn clockwise: shown turned a quarter anticlockwise
            return {w - 1 - y, x};
        default:
            throw std::invalid_argument("no orientation tag " + std::to_string(orientation));
    }
}

namespace {

// Moves every pixel of the picture between its stored and its upright place: to the upright
// place when the picture is the stored one, else back.
cv::Mat movedByTag(const cv::Mat& picture, int orientation, bool toUpright)
{
    const bool turned = orientation >= 5;
    cv::Mat result(turned ? picture.cols : picture.rows, turned ? picture.rows : picture.cols,
                   picture.type());
    const cv::Mat& stored = toUpright ? picture : result;
    const cv::Mat& upright = toUpright ? result : picture;
    for (int y = 0; y < upright.rows; ++y) {
        for (int x = 0; x < upright.cols; ++x) {
            const cv::Point from = uprightSource(orientation, stored.cols, stored.rows, x, y);
            cv::Mat storedPixel = stored.row(from.y).col(from.x);  // views into the pictures
            cv::Mat uprightPixel = upright.row(y).col(x);
            if (toUpright) {
                storedPixel.copyTo(uprightPixel);
            } else {
                uprightPixel.copyTo(storedPixel);
            }
        }
    }
    return result;
}

}  // namespace

cv::Mat uprightOf(const cv::Mat& stored, int orientation)
{
    return movedByTag(stored, orientation, true);
}

cv::Mat storedFor(const cv::Mat& upright, int orientation)
{
    return movedByTag(upright, orientation, false);
}
