// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Reads a TIFF structure ("II*\0" or "MM\0*" and what follows, as an EXIF block holds it) in its
// byte order. Every read is safe on any bytes: numbers beyond the end read as 0.
class TiffReader {
public:
    explicit TiffReader(const std::vector<unsigned char>& bytes);

    bool valid() const { return valid_; }

    std::uint32_t word(std::size_t at) const;
    std::uint32_t longWord(std::size_t at) const;

    // Where IFD0 lies; 0 when the structure is not valid.
    std::size_t firstDirectory() const;

    // Where the entry of tag lies in the directory at offset; 0 when it has none.
    std::size_t entry(std::size_t directory, std::uint16_t tag) const;

    // The directory an entry of IFD0 points to (the EXIF IFD's pointer, say); 0 when none.
    std::size_t pointedDirectory(std::uint16_t pointerTag) const;

    // The text of the ASCII entry at, up to its first NUL; empty when it is no ASCII entry
    // or lies beyond the bytes.
    std::string_view text(std::size_t at) const;

private:
    const std::vector<unsigned char>& bytes_;
    bool bigEndian_ = false;
    bool valid_ = false;
};

inline constexpr std::uint16_t kExifIfdPointer = 0x8769;

// The body of a JPEG's first APP1 segment whose body begins with name, the name left off, found
// among the segments before the first scan in the file's first bytes; empty when there is none.
std::vector<unsigned char> jpegApp1Body(const std::vector<unsigned char>& start,
                                        std::string_view name);

// The TIFF structure of a JPEG's EXIF block (its APP1 segment that begins "Exif\0\0"), found
// among the segments before the first scan in the file's first bytes; empty when there is none.
std::vector<unsigned char> jpegExifBlock(const std::vector<unsigned char>& start);

// The TIFF structure of a HEIF file's Exif item: libheif gives it behind a 4-byte big-endian
// offset to the TIFF header, which some writers point at an "Exif\0\0" before it.
std::vector<unsigned char> heifExifTiff(const std::vector<unsigned char>& item);

// The EXIF block of the picture at path, read from its headers alone: a JPEG's APP1 segment or a
// HEIF file's (HEIC, AVIF) Exif item. Empty when it has none; never throws for a file it cannot
// read.
std::vector<unsigned char> pictureExifBlock(const std::string& path);
