// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <string>

// The space a file of this size takes on disk: whole blocks of the common 4 KiB.
std::uintmax_t onDisk(std::uintmax_t bytes);

// Throws "not enough free disk space for <what>: need N MB, M MB free in <folder>" when
// needed bytes exceed the free space of the folder's file system. A folder whose free space
// cannot be read passes: writing there will say what is wrong with it.
void ensureFreeSpace(std::uintmax_t needed, const std::string& folder, const std::string& what);
