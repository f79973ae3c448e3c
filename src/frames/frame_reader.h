// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <functional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "base/file_access.h"
#include "base/file_helpers.h"

// Reads a whole file into bytes, reusing their storage; false when it cannot be read.
using ReadFile = std::function<bool(const std::string& path, std::vector<unsigned char>& bytes)>;

// Reads frame files as 8-bit BGR, the way imread with IMREAD_COLOR does. A run of frames is
// mostly names of one fitted picture: a frame file that is the same file as the one before
// it (another hard link to it) is not read again, and one whose bytes equal those of the file
// before it is not decoded again. Either way its frame is the same picture, and the reader
// holds one decoded picture at a time.
class FrameFileReader {
public:
    explicit FrameFileReader(std::string newpicsdir, ReadFile readFile = readWholeFile);

    // Frame k (from 1); empty when its file cannot be read or decoded.
    cv::Mat read(long long k);

    // Whether the frame read last is the picture of the frame read before it (the same file,
    // or one of the same bytes), so what was made of that one serves again.
    bool repeatsPrevious() const { return repeats_; }

private:
    std::string newpicsdir_;
    ReadFile readFile_;
    std::vector<unsigned char> previous_;
    std::vector<unsigned char> current_;
    bool previousRead_ = false;
    FileIdentity previousFile_;
    cv::Mat frame_;
    bool repeats_ = false;
};
