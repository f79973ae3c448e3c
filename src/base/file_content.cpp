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

// The packets whose sync bytes a transport stream must show before it is taken for one: a
// GIF starts with the sync byte's value ('G'), and four in step are no chance of a picture.
constexpr std::size_t kTransportPacketsSeen = 4;

// Every packet start within the bytes holds the sync byte 0x47, in packets of 188 bytes
// from the first byte, or of 192 from the fifth (a 4-byte arrival time stamp before each).
bool isTransportStream(const unsigned char* bytes, std::size_t size)
{
    constexpr struct {
        std::size_t packet, sync;
    } kLayouts[] = {{188, 0}, {192, 4}};
    for (const auto& layout : kLayouts) {
        std::size_t seen = 0;
        std::size_t at = layout.sync;
        for (; at < size && bytes[at] == 0x47; at += layout.packet) {
            ++seen;
        }
        if (at >= size && seen >= kTransportPacketsSeen) {
            return true;
        }
    }
    return false;
}

// Markup (after a UTF-8 byte order mark and white space) that opens an svg element or
// names svg as its document type within the bytes. No picture format starts with '<'.
bool isSvgText(const unsigned char* bytes, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(bytes), size);
    if (text.starts_with("\xEF\xBB\xBF")) {
        text.remove_prefix(3);
    }
    const auto start = text.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos || text[start] != '<') {
        return false;
    }
    return text.find("<svg") != std::string_view::npos ||
           text.find("<!DOCTYPE svg") != std::string_view::npos;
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
    if (isTransportStream(bytes, size)) {
        return FileContent::video;
    }
    if (isSvgText(bytes, size)) {
        return FileContent::svgDrawing;
    }
    return FileContent::other;
}

std::vector<unsigned char> readFileStart(const std::string& path, std::size_t bytes)
{
    std::vector<unsigned char> start;
    ReadableFile(path).readPrefix(bytes, start);
    return start;
}

bool hasSignature(const std::vector<unsigned char>& bytes, std::string_view signature,
                  std::size_t at)
{
    return hasAt(bytes.data(), bytes.size(), at, signature);
}
