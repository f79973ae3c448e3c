// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <functional>
#include <string>
#include <system_error>

// Gives the existing file a second name, newName (a hard link); the error, if any.
using LinkFile =
    std::function<std::error_code(const std::string& existing, const std::string& newName)>;

// The file system's own hard link.
std::error_code hardLink(const std::string& existing, const std::string& newName);

// Whether a link's error means "no link here" (no links on this file system, another file
// system, no permission) rather than "this name cannot be written": a copy serves instead.
bool refusesLinks(const std::error_code& error);
