// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/file_content.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "base/file_access.h"

namespace {

bool hasAt(const unsigned char* bytes, std::size_t size, std::size_t at, std::string_view what)
{
    return size >= at + what.size() && std::memcmp(bytes + at, what.data(), what.size()) == 0;
}

// The brands of HEIF still pictures and sequences of them (ISO/IEC 23008-12, MIAF, AVIF).
bool isImageBrand(std::string_view brand)
{
    static constexpr std::array<std::string_view, 13> kBrands = {
        "mif1", "msf1", "miaf", "heic", "heix", "heim", "heis",
        "hevc", "hevx", "hevm", "hevs", "avif", "avis"};
    return std::find(kBrands.begin(), kBrands.end(), brand) != kBrands.end();
}

}  // namespace

FileContent contentOf(const unsigned char* bytes, std::size_t size)
{
    // A box starts with its size, big-endian: an ftyp box's is small, and the first byte of
    // any other is no printable character, as the first byte of a text is.
    if (size >= 8 && bytes[0] == 0 && bytes[1] == 0 && hasAt(bytes, size, 4, "ftyp")) {
        const std::size_t box = std::size_t{bytes[0]} << 24 | std::size_t{bytes[1]} << 16 |
                                std::size_t{bytes[2]} << 8 | bytes[3];
        const std::size_t end = std::min(box, size);
        const auto brandAt = [&](std::size_t at) {
            return std::string_view(reinterpret_cast<const char*>(bytes) + at, 4);
        };
        if (end >= 12 && isImageBrand(brandAt(8))) {
            return FileContent::heifPicture;
        }
        for (std::size_t at = 16; at + 4 <= end; at += 4) {
            if (isImageBrand(brandAt(at))) {
                return FileContent::heifPicture;
            }
        }
        return FileContent::video;
    }
    // QuickTime files from before ftyp start with one of these atoms.
    for (const std::string_view atom : {"moov", "mdat", "wide", "free", "skip", "pnot"}) {
        if (size >= 8 && bytes[0] < 0x20 && hasAt(bytes, size, 4, atom)) {
            return FileContent::video;
        }
    }
    if (hasAt(bytes, size, 0, "\x1A\x45\xDF\xA3") ||
        (hasAt(bytes, size, 0, "RIFF") && hasAt(bytes, size, 8, "AVI "))) {
        return FileContent::video;
    }
    return FileContent::other;
}

std::vector<unsigned char> readFileStart(const std::string& path, std::size_t bytes)
{
    std::vector<unsigned char> start;
    ReadableFile(path).readPrefix(bytes, start);
    return start;
}
