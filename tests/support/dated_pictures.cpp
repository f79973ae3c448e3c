// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/dated_pictures.h"

#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string_view>

#include <opencv2/imgcodecs.hpp>

namespace {

// Builds small JPEG and PNG files, byte by byte, around metadata that tests choose. The EXIF
// builders lay out a TIFF structure through TiffWriter, which appends each number in one byte
// order, so values must be written in file order with offsets worked out beforehand. The segment
// builders put the identifying name before a payload, and the file writers encode an 8 by 8
// picture with OpenCV, splice the metadata in near its start and save it through writeBytes.
// Encoding and writing failures are thrown.
class TiffWriter {
public:
    explicit TiffWriter(bool bigEndian) : bigEndian_(bigEndian) {}

    // Appends the low 16 bits of value; the casts drop anything above. 0x8769 becomes 87 69 in
    // big-endian order and 69 87 in little-endian.
    void word(std::uint32_t value)
    {
        bigEndian_ ? bytes.insert(bytes.end(), {std::uint8_t(value >> 8), std::uint8_t(value)})
                   : bytes.insert(bytes.end(), {std::uint8_t(value), std::uint8_t(value >> 8)});
    }
    void longWord(std::uint32_t value)
    {
        // The comma operator runs the left call first, so the halves land in the file's byte
        // order; word then orders the bytes within each half.
        bigEndian_ ? (word(value >> 16), word(value & 0xFFFF))
                   : (word(value & 0xFFFF), word(value >> 16));
    }

    std::vector<unsigned char> bytes;

private:
    bool bigEndian_;
};

// The CRC of PNG chunks (ISO 3309), bit by bit.
std::uint32_t crc32Of(const unsigned char* bytes, std::size_t size)
{
    std::uint32_t crc = 0xFFFFFFFF;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit) {
            // The bits are taken lowest first, so the register shifts right and the polynomial is
            // the bit-reversed form of 0x04C11DB7.
            crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320 : crc >> 1;
        }
    }
    return ~crc;
}

void writeBytes(const std::filesystem::path& file, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // A failed open leaves the stream in a failed state, so this one check covers both opening and
    // writing.
    if (!out) {
        throw std::runtime_error("cannot write " + file.string());
    }
}

}  // namespace

std::vector<unsigned char> exifTakenAt(const std::string& date, const std::string& offset,
                                       bool bigEndian)
{
    // Header (8), IFD0 with one entry (18) at 8, the EXIF IFD at 26 with its entries, then the
    // texts, each NUL-ended and longer than the 4 bytes an entry holds.
    const std::uint32_t exifIfd = 26;
    const std::uint32_t entries = offset.empty() ? 1 : 2;
    // A directory is a 2-byte count, 12 bytes for each entry and a 4-byte link to the next. With
    // an offset text that gives 26 + 2 + 24 + 4 = 56, without one 44. A 19-character date at 56
    // takes 20 bytes with its NUL, so the offset text starts at 76.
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
    // No directory follows IFD0. These four bytes end at 26, where exifIfd says the next directory
    // begins.
    tiff.longWord(0);
    tiff.word(entries);
    tiff.word(0x9003);  // DateTimeOriginal, ASCII
    tiff.word(2);
    // The count of an ASCII value includes its closing NUL.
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
    // Written for an empty offset as well, where it is a spare byte that no entry points to.
    tiff.bytes.push_back(0);
    return tiff.bytes;
}

std::vector<unsigned char> exifSegment(const std::vector<unsigned char>& exif)
{
    // The explicit length keeps both NULs, which a plain literal would lose by ending at the first
    // one.
    const std::string_view header("Exif\0\0", 6);
    std::vector<unsigned char> body(header.begin(), header.end());
    body.insert(body.end(), exif.begin(), exif.end());
    return body;
}

void writeJpegWithExif(const std::filesystem::path& file, const std::vector<unsigned char>& exif,
                       const cv::Scalar& bgr)
{
    std::vector<std::vector<unsigned char>> bodies;
    if (!exif.empty()) {
        bodies.push_back(exifSegment(exif));
    }
    writeJpegWithApp1(file, bodies, bgr);
}

std::vector<unsigned char> exifDescribed(const std::string& text)
{
    TiffWriter tiff(false);
    tiff.bytes = {'I', 'I'};
    tiff.word(42);
    tiff.longWord(8);
    tiff.word(1);
    tiff.word(0x010E);  // ImageDescription, ASCII
    tiff.word(2);
    tiff.longWord(std::uint32_t(text.size()) + 1);
    // The text follows directly after the 8-byte header and the 18-byte directory.
    tiff.longWord(26);
    tiff.longWord(0);
    tiff.bytes.insert(tiff.bytes.end(), text.begin(), text.end());
    // The first zero ends the text and is counted in its size; the other four lie beyond it.
    tiff.bytes.insert(tiff.bytes.end(), {0, 0, 0, 0, 0});
    return tiff.bytes;
}

// Languages and texts go in unescaped, so characters such as & and < must arrive already escaped
// for the packet to be well-formed XML.
std::string xmpDescribed(const std::vector<std::pair<std::string, std::string>>& alternatives)
{
    std::string items;
    for (const auto& [language, text] : alternatives) {
        items += "<rdf:li xml:lang=\"" + language + "\">" + text + "</rdf:li>";
    }
    return R"(<?xpacket begin="" id="W5M0MpCehiHzreSzNTczkc9d"?>)"
           R"(<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF )"
           R"(xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">)"
           R"(<rdf:Description rdf:about="" xmlns:dc="http://purl.org/dc/elements/1.1/">)"
           R"(<dc:description><rdf:Alt>)" +
           items +
           R"(</rdf:Alt></dc:description></rdf:Description></rdf:RDF></x:xmpmeta>)"
           R"(<?xpacket end="w"?>)";
}

std::vector<unsigned char> xmpSegment(const std::string& xmp)
{
    const std::string name = "http://ns.adobe.com/xap/1.0/";
    std::vector<unsigned char> body(name.begin(), name.end());
    // The name's closing NUL separates it from the packet; the string's iterators leave it out.
    body.push_back(0);
    body.insert(body.end(), xmp.begin(), xmp.end());
    return body;
}

void writeJpegWithApp1(const std::filesystem::path& file,
                       const std::vector<std::vector<unsigned char>>& bodies, const cv::Scalar& bgr)
{
    std::vector<unsigned char> jpeg;
    if (!cv::imencode(".jpg", cv::Mat(8, 8, CV_8UC3, bgr), jpeg)) {
        throw std::runtime_error("cannot encode a test JPEG");
    }
    std::vector<unsigned char> segments;
    for (const std::vector<unsigned char>& body : bodies) {
        // The length counts its own two bytes but not the marker. A body of 100 bytes gives 102,
        // written 00 66. It must fit 16 bits, so a body can hold at most 65533 bytes.
        const std::size_t length = 2 + body.size();
        segments.insert(segments.end(),
                        {0xFF, 0xE1, std::uint8_t(length >> 8), std::uint8_t(length)});
        segments.insert(segments.end(), body.begin(), body.end());
    }
    // Skips the two-byte start marker, which has to stay first. The segments keep the order of
    // bodies.
    jpeg.insert(jpeg.begin() + 2, segments.begin(), segments.end());
    writeBytes(file, jpeg);
}

void writePngWithText(const std::filesystem::path& file,
                      const std::vector<std::pair<std::string, std::string>>& chunks)
{
    std::vector<unsigned char> png;
    if (!cv::imencode(".png", cv::Mat(8, 8, CV_8UC3, cv::Scalar(40, 90, 160)), png)) {
        throw std::runtime_error("cannot encode a test PNG");
    }
    std::vector<unsigned char> text;
    for (const auto& [type, body] : chunks) {
        const std::uint32_t length = std::uint32_t(body.size());
        text.insert(text.end(), {std::uint8_t(length >> 24), std::uint8_t(length >> 16),
                                 std::uint8_t(length >> 8), std::uint8_t(length)});
        // Marks where the type begins, because a chunk's CRC covers its type and body but not its
        // length.
        const std::size_t typed = text.size();
        text.insert(text.end(), type.begin(), type.end());
        text.insert(text.end(), body.begin(), body.end());
        const std::uint32_t crc = crc32Of(text.data() + typed, text.size() - typed);
        text.insert(text.end(), {std::uint8_t(crc >> 24), std::uint8_t(crc >> 16),
                                 std::uint8_t(crc >> 8), std::uint8_t(crc)});
    }
    // IHDR takes 4 bytes of length, 4 of type, 13 of data and 4 of CRC. It must remain the first
    // chunk, so the texts go after it.
    constexpr std::size_t kAfterHeader = 8 + 25;  // the signature and the IHDR chunk
    png.insert(png.begin() + kAfterHeader, text.begin(), text.end());
    writeBytes(file, png);
}
