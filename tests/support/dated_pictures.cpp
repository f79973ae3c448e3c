// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/dated_pictures.h"

#include <cstdint>
#include <fstream>
#include <stdexcept>

#include <opencv2/imgcodecs.hpp>

namespace {

class TiffWriter {
public:
    explicit TiffWriter(bool bigEndian) : bigEndian_(bigEndian) {}

    void word(std::uint32_t value)
    {
        bigEndian_ ? bytes.insert(bytes.end(), {std::uint8_t(value >> 8), std::uint8_t(value)})
                   : bytes.insert(bytes.end(), {std::uint8_t(value), std::uint8_t(value >> 8)});
    }
    void longWord(std::uint32_t value)
    {
        bigEndian_ ? (word(value >> 16), word(value & 0xFFFF))
                   : (word(value & 0xFFFF), word(value >> 16));
    }

    std::vector<unsigned char> bytes;

private:
    bool bigEndian_;
};

}  // namespace

std::vector<unsigned char> exifTakenAt(const std::string& date, const std::string& offset,
                                       bool bigEndian)
{
    // Header (8), IFD0 with one entry (18) at 8, the EXIF IFD at 26 with its entries, then the
    // texts, each NUL-ended and longer than the 4 bytes an entry holds.
    const std::uint32_t exifIfd = 26;
    const std::uint32_t entries = offset.empty() ? 1 : 2;
    const std::uint32_t dateAt = exifIfd + 2 + 12 * entries + 4;
    const std::uint32_t offsetAt = dateAt + std::uint32_t(date.size()) + 1;
    TiffWriter tiff(bigEndian);
    tiff.bytes =
        bigEndian ? std::vector<unsigned char>{'M', 'M'} : std::vector<unsigned char>{'I', 'I'};
    tiff.word(42);
    tiff.longWord(8);
    tiff.word(1);
    tiff.word(0x8769);  // the EXIF IFD's pointer, LONG
    tiff.word(4);
    tiff.longWord(1);
    tiff.longWord(exifIfd);
    tiff.longWord(0);
    tiff.word(entries);
    tiff.word(0x9003);  // DateTimeOriginal, ASCII
    tiff.word(2);
    tiff.longWord(std::uint32_t(date.size()) + 1);
    tiff.longWord(dateAt);
    if (!offset.empty()) {
        tiff.word(0x9011);  // OffsetTimeOriginal, ASCII
        tiff.word(2);
        tiff.longWord(std::uint32_t(offset.size()) + 1);
        tiff.longWord(offsetAt);
    }
    tiff.longWord(0);
    tiff.bytes.insert(tiff.bytes.end(), date.begin(), date.end());
    tiff.bytes.push_back(0);
    tiff.bytes.insert(tiff.bytes.end(), offset.begin(), offset.end());
    tiff.bytes.push_back(0);
    return tiff.bytes;
}

void writeJpegWithExif(const std::filesystem::path& file, const std::vector<unsigned char>& exif,
                       const cv::Scalar& bgr)
{
    std::vector<unsigned char> jpeg;
    if (!cv::imencode(".jpg", cv::Mat(8, 8, CV_8UC3, bgr), jpeg)) {
        throw std::runtime_error("cannot encode a test JPEG");
    }
    if (!exif.empty()) {
        const std::size_t length = 2 + 6 + exif.size();
        std::vector<unsigned char> app1 = {
            0xFF, 0xE1, std::uint8_t(length >> 8), std::uint8_t(length), 'E', 'x', 'i', 'f', 0, 0};
        app1.insert(app1.end(), exif.begin(), exif.end());
        jpeg.insert(jpeg.begin() + 2, app1.begin(), app1.end());
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + file.string());
    }
}
