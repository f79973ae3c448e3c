// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/test_files.h"

#include <fstream>
#include <iterator>

// Moves whole files between disk and strings in binary mode, so that no byte is translated on the
// way.
std::string readAll(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeBytes(const std::filesystem::path& file, const std::string& bytes)
{
    std::ofstream(file, std::ios::binary) << bytes;
}
