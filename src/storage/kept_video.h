// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <chrono>
#include <string>

#include "storage/file_links.h"

// Keeps video for good in videosdir, which is made when missing: as a further name of it
// (a hard link, which takes no space) named for the local time `made` (keptVideoName of
// base/work_folders), or the next name of that second that is free. Where no link can be
// made there (another file system, none on this one, the file's link limit) it is a byte
// copy, made only once the free space was found to hold it. Returns the kept video's path.
// Throws naming the video when it can be kept neither way; the video stays where it is and
// no part of a copy is left.
std::string keepVideo(const std::string& video, const std::string& videosdir,
                      std::chrono::system_clock::time_point made, const LinkFile& link = hardLink);
