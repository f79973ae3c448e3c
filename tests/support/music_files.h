// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <filesystem>
#include <string>
#include <vector>

inline const std::string kSystemFfmpeg = "/usr/bin/ffmpeg";

// Runs a program by path with an argument list and returns what it wrote to standard output.
std::string runTool(const std::string& program, const std::vector<std::string>& arguments);

// A sine tone of the given length made by the system's ffmpeg, in the format the file name's
// extension names.
void makeMusic(const std::filesystem::path& file, int seconds);
