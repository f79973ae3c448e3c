// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// When a photo was taken, as a point on one time line: an EXIF time with its offset from UTC is
// that instant; one without an offset is read as if its local time were UTC, so that photos of
// one camera keep their order among themselves.
using TakenAt = std::chrono::sys_seconds;

// The EXIF DateTimeOriginal of the EXIF block whose TIFF structure ("II*\0" or "MM\0*" and
// what follows) is bytes, moved by its OffsetTimeOriginal where that is present and readable.
// Nothing when the block holds no such date or the date is no real day and time ("0000:00:00
// 00:00:00", blanks). Safe on any bytes.
std::optional<TakenAt> exifDateTaken(const std::vector<unsigned char>& tiff);

// The photoTakenTime.timestamp (seconds since 1970 UTC, written as a string or a number) of the
// Google Takeout companion of the picture at path: "<name>.json" beside it, else
// "<name without its suffix>.json". Nothing when neither is readable or holds such a time.
std::optional<TakenAt> takeoutDateTaken(const std::string& path);

// When the picture at path was taken, read from its headers alone: a JPEG's or a HEIF file's
// (HEIC, AVIF) EXIF, else its Takeout companion. Nothing when none of them says, or what they
// say cannot be read. Never throws for a file it cannot read.
std::optional<TakenAt> dateTaken(const std::string& path);

// The day the picture at path was taken, as its camera's clock said where it was taken: the day
// of an EXIF DateTimeOriginal as written, else the day in the local time zone of its Takeout
// companion's time. Nothing when none of them says. Never throws for a file it cannot read.
std::optional<std::chrono::year_month_day> dayTaken(const std::string& path);
