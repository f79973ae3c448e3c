// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>

// Why the music at path cannot be added to a video, found before a job touches anything: a
// file that FFmpeg's libraries cannot open as media, one without a stream of sound, one whose
// sound they have no decoder for, and one from whose start no sound decodes. Empty when the
// start of its sound decodes. The reason is in the user's language (context "Reason"), ending
// with FFmpeg's own words where it gave some. A file that cannot be opened, or is no regular
// file, is not judged here (empty): its kind and its reading are checked apart, and a FIFO
// is never read.
std::string musicSoundFault(const std::string& path);
