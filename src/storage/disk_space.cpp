// SPDX-License-Identifier: GPL-3.0-or-later

#include "storage/disk_space.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "base/path_text.h"

namespace fs = std::filesystem;

namespace {

// Rounds file sizes up to whole disk blocks and refuses a write that the target's file system has
// no room for.
constexpr std::uintmax_t kMegabyte = 1024 * 1024;

}  // namespace

std::uintmax_t onDisk(std::uintmax_t bytes)
{
    constexpr std::uintmax_t block = 4096;
    // Integer division after adding block - 1 rounds up: 1 gives 4096, 4096 stays 4096, 4097 gives
    // 8192, and 0 stays 0.
    return (bytes + block - 1) / block * block;
}

void ensureFreeSpace(std::uintmax_t needed, const std::string& folder, const std::string& what)
{
    if (needed == 0) {
        return;
    }
    std::error_code error;
    const fs::space_info space = fs::space(pathOf(folder), error);
    if (error) {
        return;
    }
    // The need is rounded up and the free space down, so the message shows a larger need even when
    // they differ by one byte.
    if (needed > space.available) {
        throw std::runtime_error("not enough free disk space for " + what + ": need " +
                                 std::to_string((needed + kMegabyte - 1) / kMegabyte) + " MB, " +
                                 std::to_string(space.available / kMegabyte) + " MB free in " +
                                 folder);
    }
}
