// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/temp_work_folder.h"

#include <algorithm>
#include <random>
#include <stdexcept>

#include <opencv2/imgcodecs.hpp>

namespace fs = std::filesystem;

// Ties a randomly named folder to the lifetime of an object, with helpers to fill and list such
// folders. What env() returns points back into that object: pauses, out and err are filled in
// place. The object must therefore outlive every use of the environment.
TempWorkFolder::TempWorkFolder()
{
    std::random_device seed;
    path_ = fs::temp_directory_path() / ("vexilo-test-" + std::to_string(seed()));
    fs::create_directories(path_);
}

TempWorkFolder::~TempWorkFolder()
{
    // The overload with an error code reports a failed removal without throwing, which would end
    // the program from a destructor.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

JobEnvironment TempWorkFolder::env()
{
    JobEnvironment env;
    env.currentDir = path_.string();
    env.pause = [this](double seconds) { pauses.push_back(seconds); };
    env.out = &out;
    env.err = &err;
    return env;
}

void writeSolidPicture(const fs::path& file, int width, int height, const cv::Scalar& bgr)
{
    const cv::Mat picture(height, width, CV_8UC3, bgr);
    if (!cv::imwrite(file.string(), picture)) {
        throw std::runtime_error("cannot write test picture " + file.string());
    }
}

std::vector<std::string> entryNames(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}
