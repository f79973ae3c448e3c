// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <filesystem>
#include <string>

// A file's bytes, read in binary; empty when the file cannot be opened.
std::string readAll(const std::filesystem::path& file);

// Writes bytes, in binary, as the whole of file.
void writeBytes(const std::filesystem::path& file, const std::string& bytes);
