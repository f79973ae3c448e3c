// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// What a file's first bytes say it holds, for the kinds that share a container with others.
enum class FileContent {
    // A HEIF still picture (HEIC, AVIF and the like): an ISO media file whose ftyp box names
    // an image brand.
    heifPicture,
    // A video: an ISO media or QuickTime file that names no image brand (MP4, MOV, 3GP), a
    // Matroska or WebM file, an AVI file, or an MPEG transport stream, of 188-byte packets or
    // of the 192-byte ones of AVCHD and Blu-ray clips (.MTS, .M2TS).
    video,
    // An SVG drawing as text: markup whose first bytes open the svg element or declare its
    // document type. (A compressed .svgz is known only by its name.)
    svgDrawing,
    other,
};

// How many first bytes contentOf reads: enough for an ftyp box with a dozen brands, for the
// sync bytes of a transport stream's first packets and for an SVG's XML declaration and
// opening comment.
inline constexpr std::size_t kContentSignatureBytes = 1024;

// Whether bytes hold signature at offset at (at their start by default).
bool hasSignature(const std::vector<unsigned char>& bytes, std::string_view signature,
                  std::size_t at = 0);

// Judges a file by its first bytes (fewer when the file is shorter).
FileContent contentOf(const unsigned char* bytes, std::size_t size);

// The first kContentSignatureBytes bytes of a regular file, fewer when it is shorter; nothing
// when it is no regular file or cannot be read. Opens it without blocking, as canOpenToRead.
std::vector<unsigned char> readFileStart(const std::string& path,
                                         std::size_t bytes = kContentSignatureBytes);
