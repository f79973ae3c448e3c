// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// libheif's decoder of HEVC-coded images (a HEIC's picture, each tile of a grid, its alpha and
// depth images) through libavcodec's HEVC decoder instead of libde265, which takes about
// three times as long. libheif keeps the rest: the file's boxes, the grid, the turns and the
// colour conversion. It returns what libheif's libde265 decoder returns for the same stream:
// YCbCr planes as coded (4:2:0, 4:2:2 or 4:4:4; monochrome for alpha and depth) at the coded
// bit depth, with the stream's colour description as their nclx profile.

// The decoder's name for libheif's decoding options (heif_decoding_options::decoder_id).
inline constexpr const char* kHevcDecoderId = "libavcodec";

// Registers the decoder with libheif, at a priority above libde265's, once per process.
// libheif's list of decoders is not guarded: every thread calls this before it decodes with
// libheif, and the first call registers while the others wait. Throws std::runtime_error with
// libheif's message when libheif refuses it.
void registerHevcDecoder();
