// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <filesystem>

// What a working folder is given when the program prepares it.
struct WorkingFolderSupplies {
    std::filesystem::path templatePicture;  // copied in as backpic.png
    std::filesystem::path ffmpeg;           // linked to as ffmpeg; empty when none is known
};

// Makes folder (and its parents) unless it exists, copies the template picture into it
// unless something named backpic.png is there already, and makes a link to ffmpeg unless
// something named ffmpeg is there already. Nothing that exists is replaced. Throws
// std::runtime_error naming the file at fault.
void prepareWorkingFolder(const std::filesystem::path& folder,
                          const WorkingFolderSupplies& supplies);

// The installed supplies: the template in the program's data folder, which lies at the same
// place relative to the program in the build tree, in an installation and under a DESTDIR;
// and the ffmpeg program found on the search path. Needs an application object.
WorkingFolderSupplies installedSupplies();

// Prepares folder with the installed supplies and makes it the current directory, the
// working folder of every job. On failure says why on standard error and returns false.
bool enterWorkingFolder(const std::filesystem::path& folder);
