// SPDX-License-Identifier: GPL-3.0-or-later

#include "pictures/exif_block.h"

#include <exception>

#include "base/file_content.h"
#include "pictures/heif_picture.h"

namespace {

// Finds the EXIF data in a picture's headers and reads entries of its TIFF structure.
// pictureExifBlock chooses the route by the file's leading bytes: HEIF goes through libheif and
// heifExifTiff, anything else through jpegExifBlock and jpegApp1Body. TiffReader then follows
// offsets counted from the start of the TIFF header. An offset of 0 means nothing was found and
// passes harmlessly from firstDirectory through entry to text.
constexpr std::uint16_t kAsciiType = 2;

// A JPEG's EXIF block is one APP1 segment, at most 64 KiB, which cameras put right after the
// start marker (behind a JFIF APP0 at most): these first bytes hold it.
constexpr std::size_t kJpegExifBytes = std::size_t{128} << 10;

}  // namespace

// Only a reference is kept, so the vector must outlive the reader and the views text() returns.
TiffReader::TiffReader(const std::vector<unsigned char>& bytes) : bytes_(bytes)
{
    if (bytes.size() >= 8 && bytes[0] == 'I' && bytes[1] == 'I' && word(2) == 42) {
        valid_ = true;
    } else if (bytes.size() >= 8 && bytes[0] == 'M' && bytes[1] == 'M') {
        // Set before word(2) is called, which reads in this order: the bytes 00 2A give 42 only
        // with the high byte first.
        bigEndian_ = true;
        valid_ = word(2) == 42;
    }
}

std::uint32_t TiffReader::word(std::size_t at) const
{
    if (at + 2 > bytes_.size()) {
        return 0;
    }
    return bigEndian_ ? bytes_[at] << 8 | bytes_[at + 1] : bytes_[at + 1] << 8 | bytes_[at];
}

std::uint32_t TiffReader::longWord(std::size_t at) const
{
    const std::uint32_t first = word(at);
    const std::uint32_t second = word(at + 2);
    return bigEndian_ ? first << 16 | second : second << 16 | first;
}

std::size_t TiffReader::firstDirectory() const
{
    return valid_ ? longWord(4) : 0;
}

std::size_t TiffReader::entry(std::size_t directory, std::uint16_t tag) const
{
    // The header takes the first 8 bytes, so no directory starts below 8; this also turns away the
    // 0 of a failed lookup.
    if (directory < 8 || directory + 2 > bytes_.size()) {
        return 0;
    }
    const std::size_t count = word(directory);
    for (std::size_t i = 0; i < count; ++i) {
        // A 2-byte count precedes the 12-byte entries: in a directory at 8, the second entry lies
        // at 22.
        const std::size_t at = directory + 2 + 12 * i;
        if (at + 12 > bytes_.size()) {
            return 0;
        }
        if (word(at) == tag) {
            return at;
        }
    }
    return 0;
}

std::size_t TiffReader::pointedDirectory(std::uint16_t pointerTag) const
{
    const std::size_t pointer = entry(firstDirectory(), pointerTag);
    return pointer == 0 ? 0 : longWord(pointer + 8);
}

std::string_view TiffReader::text(std::size_t at) const
{
    if (at == 0 || word(at + 2) != kAsciiType) {
        return {};
    }
    const std::size_t count = longWord(at + 4);
    // A value of at most 4 bytes sits in the entry itself; a longer one, such as a 20-byte date,
    // is reached by its offset.
    const std::size_t from = count <= 4 ? at + 8 : longWord(at + 8);
    // Subtracting after the first test avoids the overflow that from + count could meet.
    if (from >= bytes_.size() || count > bytes_.size() - from) {
        return {};
    }
    std::string_view value(reinterpret_cast<const char*>(bytes_.data()) + from, count);
    return value.substr(0, value.find('\0'));
}

std::vector<unsigned char> jpegApp1Body(const std::vector<unsigned char>& start,
                                        std::string_view name)
{
    if (start.size() < 4 || start[0] != 0xFF || start[1] != 0xD8) {
        return {};
    }
    std::size_t at = 2;
    while (at + 4 <= start.size() && start[at] == 0xFF) {
        const unsigned marker = start[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) {
            break;
        }
        const std::size_t length = std::size_t{start[at + 2]} << 8 | start[at + 3];
        // The length counts its own two bytes but not the marker's two.
        const std::size_t end = at + 2 + length;
        const std::size_t body = at + 4;
        if (marker == 0xE1 && length >= 2 + name.size() && end <= start.size() &&
            std::string_view(reinterpret_cast<const char*>(start.data()) + body, name.size()) ==
                name) {
            return {start.begin() + static_cast<std::ptrdiff_t>(body + name.size()),
                    start.begin() + static_cast<std::ptrdiff_t>(end)};
        }
        // Even a length of 0 moves on by 2, so the loop ends.
        at = end;
    }
    return {};
}

std::vector<unsigned char> jpegExifBlock(const std::vector<unsigned char>& start)
{
    // The explicit 6 keeps the two NULs, at which a plain literal would end.
    return jpegApp1Body(start, std::string_view("Exif\0\0", 6));
}

std::vector<unsigned char> heifExifTiff(const std::vector<unsigned char>& item)
{
    if (item.size() < 4) {
        return {};
    }
    const std::size_t offset = std::size_t{item[0]} << 24 | item[1] << 16 | item[2] << 8 | item[3];
    // An offset equal to the remaining size passes and gives an empty block.
    if (offset > item.size() - 4) {
        return {};
    }
    std::vector<unsigned char> tiff(item.begin() + 4 + static_cast<std::ptrdiff_t>(offset),
                                    item.end());
    if (hasSignature(tiff, std::string_view("Exif\0\0", 6))) {
        tiff.erase(tiff.begin(), tiff.begin() + 6);
    }
    return tiff;
}

std::vector<unsigned char> pictureExifBlock(const std::string& path)
{
    const std::vector<unsigned char> start = readFileStart(path, kJpegExifBytes);
    if (contentOf(start.data(), start.size()) != FileContent::heifPicture) {
        return jpegExifBlock(start);
    }
    try {
        return heifExifTiff(readHeifExif(path));
    } catch (const std::exception&) {
        // A HEIF file libheif cannot read has no EXIF; its fitting says why it fails.
        return {};
    }
}
