// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>

#include "base/child_process.h"

// Why FFmpeg made nothing of use (empty when it did), and its own last error lines.
struct FfmpegFailure {
    std::string failure;
    std::string ffmpegWords;
};

// FFmpeg's own last error lines in tail, the end of what it wrote to standard error (cut
// is set when that end was cut from more): the last two lines, joined by "; ", that are none
// of what it writes besides its errors, that is indented lines (its banner, the streams it
// lists, "Last message repeated" notes), its banner's first line ("ffmpeg version"), the
// "Press [q]" prompt, progress lines ("size=", "frame="), the closing size summary ("video:")
// and encoder statistics ("[aac @ 0x...] Qavg: ..."), and headings ending with ':'. Where a line
// names a cause (ends with ": " and the description of a system error or of an FFmpeg error code,
// "...: No space left on device") and the last two do not hold it, the last such line and the last
// line are kept instead. Only when no whole line is an error line does a first line cut by the tail
// count, from its first whole UTF-8 character, its end led by "...". Empty when FFmpeg said nothing
// of the kind.
std::string ffmpegErrorLines(const std::string& tail, bool cut);

// The error lines of what run (an ffmpeg that has exited) wrote to its standard error.
std::string ffmpegErrorLines(ChildProcess& run);
