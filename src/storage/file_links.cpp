// SPDX-License-Identifier: GPL-3.0-or-later

#include "storage/file_links.h"

#include <filesystem>

#include "base/file_access.h"
#include "base/path_text.h"

// Makes hard links and sorts their failures: hardLink hands back an error code instead of
// throwing, and refusesLinks tells from such a code whether a copy can serve instead.
std::error_code hardLink(const std::string& existing, const std::string& newName)
{
    std::error_code error;
    std::filesystem::create_hard_link(pathOf(existing), pathOf(newName), error);
    return error;
}

bool refusesLinks(const std::error_code& error)
{
    // Comparing with std::errc goes through the code's category, so the system's own error numbers
    // match these portable conditions.
    return error == std::errc::operation_not_permitted || error == std::errc::cross_device_link ||
           error == std::errc::operation_not_supported || error == std::errc::not_supported ||
           meansNoHardLinks(error);
}
