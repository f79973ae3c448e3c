// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "base/job_environment.h"

// A fresh working folder under the system's temporary folder, removed afterwards, with an
// environment whose pauses are recorded instead of slept and whose output is captured.
class TempWorkFolder {
public:
    TempWorkFolder();
    ~TempWorkFolder();
    TempWorkFolder(const TempWorkFolder&) = delete;
    TempWorkFolder& operator=(const TempWorkFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

    JobEnvironment env();

    std::vector<double> pauses;
    std::ostringstream out;
    std::ostringstream err;

private:
    std::filesystem::path path_;
};

// Writes an 8-bit, 3-channel picture of one BGR colour.
void writeSolidPicture(const std::filesystem::path& file, int width, int height,
                       const cv::Scalar& bgr);

// The names of a folder's entries, sorted.
std::vector<std::string> entryNames(const std::filesystem::path& folder);
