// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include <QString>

// A path is held as a std::string throughout the program: its bytes as they are on POSIX,
// where a name need not be valid UTF-8, and UTF-8 on Windows, whose names are UTF-16. These
// convert it where it meets std::filesystem and Qt, which would otherwise read a narrow
// string on Windows in the ANSI code page and lose every name outside it.

std::filesystem::path pathOf(std::string_view text);
std::string textOf(const std::filesystem::path& path);

QString qtPathOf(std::string_view text);
std::string textOfQtPath(const QString& path);
