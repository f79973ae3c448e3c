// SPDX-License-Identifier: GPL-3.0-or-later

#include "pictures/date_taken.h"

#include <cstdint>
#include <exception>
#include <string_view>

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include "base/file_content.h"
#include "base/path_text.h"
#include "pictures/heif_picture.h"

using namespace std::chrono;

namespace {

// A JPEG's EXIF block is one APP1 segment, at most 64 KiB, which cameras put right after the
// start marker (behind a JFIF APP0 at most): these first bytes hold it.
constexpr std::size_t kJpegExifBytes = std::size_t{128} << 10;

// A Takeout companion is a few hundred bytes; anything far larger is none.
constexpr std::size_t kCompanionBytes = std::size_t{1} << 20;

constexpr std::uint16_t kExifIfdPointer = 0x8769;
constexpr std::uint16_t kDateTimeOriginal = 0x9003;
constexpr std::uint16_t kOffsetTimeOriginal = 0x9011;
constexpr std::uint16_t kAsciiType = 2;

// Reads a TIFF structure's numbers in its byte order, 0 beyond its end.
class TiffReader {
public:
    explicit TiffReader(const std::vector<unsigned char>& bytes) : bytes_(bytes)
    {
        if (bytes.size() >= 8 && bytes[0] == 'I' && bytes[1] == 'I' && word(2) == 42) {
            valid_ = true;
        } else if (bytes.size() >= 8 && bytes[0] == 'M' && bytes[1] == 'M') {
            bigEndian_ = true;
            valid_ = word(2) == 42;
        }
    }

    bool valid() const { return valid_; }

    std::uint32_t word(std::size_t at) const
    {
        if (at + 2 > bytes_.size()) {
            return 0;
        }
        return bigEndian_ ? bytes_[at] << 8 | bytes_[at + 1] : bytes_[at + 1] << 8 | bytes_[at];
    }

    std::uint32_t longWord(std::size_t at) const
    {
        const std::uint32_t first = word(at);
        const std::uint32_t second = word(at + 2);
        return bigEndian_ ? first << 16 | second : second << 16 | first;
    }

    // Where the entry of tag lies in the directory at offset; 0 when it has none.
    std::size_t entry(std::size_t directory, std::uint16_t tag) const
    {
        if (directory < 8 || directory + 2 > bytes_.size()) {
            return 0;
        }
        const std::size_t count = word(directory);
        for (std::size_t i = 0; i < count; ++i) {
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

    // The text of the ASCII entry at, up to its first NUL; empty when it is no ASCII entry
    // or lies beyond the bytes.
    std::string_view text(std::size_t at) const
    {
        if (at == 0 || word(at + 2) != kAsciiType) {
            return {};
        }
        const std::size_t count = longWord(at + 4);
        const std::size_t from = count <= 4 ? at + 8 : longWord(at + 8);
        if (from >= bytes_.size() || count > bytes_.size() - from) {
            return {};
        }
        std::string_view value(reinterpret_cast<const char*>(bytes_.data()) + from, count);
        return value.substr(0, value.find('\0'));
    }

private:
    const std::vector<unsigned char>& bytes_;
    bool bigEndian_ = false;
    bool valid_ = false;
};

// The value of count digits at the start of text, or -1 when they are not all digits.
int digitsAt(std::string_view text, std::size_t at, std::size_t count)
{
    if (at + count > text.size()) {
        return -1;
    }
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return -1;
        }
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// "YYYY:MM:DD HH:MM:SS" as the time it writes, taken as UTC.
std::optional<TakenAt> exifTime(std::string_view text)
{
    if (text.size() < 19 || text[4] != ':' || text[7] != ':' || text[10] != ' ' ||
        text[13] != ':' || text[16] != ':') {
        return std::nullopt;
    }
    const int fields[] = {digitsAt(text, 0, 4),  digitsAt(text, 5, 2),  digitsAt(text, 8, 2),
                          digitsAt(text, 11, 2), digitsAt(text, 14, 2), digitsAt(text, 17, 2)};
    for (const int field : fields) {
        if (field < 0) {
            return std::nullopt;
        }
    }
    const year_month_day day{year{fields[0]}, month{unsigned(fields[1])},
                             ::day{unsigned(fields[2])}};
    if (fields[0] == 0 || !day.ok() || fields[3] > 23 || fields[4] > 59 || fields[5] > 60) {
        return std::nullopt;
    }
    return sys_days{day} + hours{fields[3]} + minutes{fields[4]} + seconds{fields[5]};
}

// "+HH:MM" or "-HH:MM", the local time's offset from UTC.
std::optional<minutes> exifOffset(std::string_view text)
{
    if (text.size() < 6 || (text[0] != '+' && text[0] != '-') || text[3] != ':') {
        return std::nullopt;
    }
    const int h = digitsAt(text, 1, 2);
    const int m = digitsAt(text, 4, 2);
    if (h < 0 || m < 0 || h > 14 || m > 59) {
        return std::nullopt;
    }
    const minutes offset = hours{h} + minutes{m};
    return text[0] == '-' ? -offset : offset;
}

// The TIFF structure of a HEIF file's Exif item: libheif gives it behind a 4-byte big-endian
// offset to the TIFF header, which some writers point at an "Exif\0\0" before it.
std::vector<unsigned char> heifExifTiff(const std::vector<unsigned char>& item)
{
    if (item.size() < 4) {
        return {};
    }
    const std::size_t offset = std::size_t{item[0]} << 24 | item[1] << 16 | item[2] << 8 | item[3];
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

std::optional<TakenAt> companionTime(const std::string& companion)
{
    const std::vector<unsigned char> bytes = readFileStart(companion, kCompanionBytes);
    if (bytes.empty() || bytes.size() == kCompanionBytes) {
        return std::nullopt;
    }
    const QJsonDocument document = QJsonDocument::fromJson(
        QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
    const QJsonValue stamp =
        document.object().value("photoTakenTime").toObject().value("timestamp");
    bool ok = false;
    const qlonglong value = stamp.isString()   ? stamp.toString().toLongLong(&ok)
                            : stamp.isDouble() ? (ok = true, qlonglong(stamp.toDouble()))
                                               : 0;
    if (!ok) {
        return std::nullopt;
    }
    return TakenAt{seconds{value}};
}

}  // namespace

std::optional<TakenAt> exifDateTaken(const std::vector<unsigned char>& tiff)
{
    const TiffReader reader(tiff);
    if (!reader.valid()) {
        return std::nullopt;
    }
    const std::size_t pointer = reader.entry(reader.longWord(4), kExifIfdPointer);
    if (pointer == 0) {
        return std::nullopt;
    }
    const std::size_t exif = reader.longWord(pointer + 8);
    const std::optional<TakenAt> local =
        exifTime(reader.text(reader.entry(exif, kDateTimeOriginal)));
    if (!local) {
        return std::nullopt;
    }
    const std::optional<minutes> offset =
        exifOffset(reader.text(reader.entry(exif, kOffsetTimeOriginal)));
    return offset ? *local - *offset : *local;
}

std::vector<unsigned char> jpegExifBlock(const std::vector<unsigned char>& start)
{
    if (start.size() < 4 || start[0] != 0xFF || start[1] != 0xD8) {
        return {};
    }
    const std::string_view exifName("Exif\0\0", 6);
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
        const std::size_t end = at + 2 + length;
        const std::size_t body = at + 4;
        if (marker == 0xE1 && length >= 2 + exifName.size() && end <= start.size() &&
            std::string_view(reinterpret_cast<const char*>(start.data()) + body, exifName.size()) ==
                exifName) {
            return {start.begin() + static_cast<std::ptrdiff_t>(body + exifName.size()),
                    start.begin() + static_cast<std::ptrdiff_t>(end)};
        }
        at = end;
    }
    return {};
}

std::optional<TakenAt> takeoutDateTaken(const std::string& path)
{
    if (const auto beside = companionTime(path + ".json")) {
        return beside;
    }
    const std::size_t dot = path.find_last_of('.');
    const std::size_t slash = path.find_last_of("/\\");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return std::nullopt;
    }
    return companionTime(path.substr(0, dot) + ".json");
}

std::optional<TakenAt> dateTaken(const std::string& path)
{
    const std::vector<unsigned char> start = readFileStart(path, kJpegExifBytes);
    std::optional<TakenAt> fromExif;
    if (contentOf(start.data(), start.size()) == FileContent::heifPicture) {
        try {
            fromExif = exifDateTaken(heifExifTiff(readHeifExif(path)));
        } catch (const std::exception&) {
            // A HEIF file libheif cannot read has no date; its fitting says why it fails.
        }
    } else {
        fromExif = exifDateTaken(jpegExifBlock(start));
    }
    return fromExif ? fromExif : takeoutDateTaken(path);
}
