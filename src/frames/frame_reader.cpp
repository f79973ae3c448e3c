// SPDX-License-Identifier: GPL-3.0-or-later

#include "frames/frame_reader.h"

#include <opencv2/imgcodecs.hpp>

#include "base/work_folders.h"

// Reads frames with the least work: a file with the identity of the one before is not opened, and
// one with equal bytes is not decoded.
FrameFileReader::FrameFileReader(std::string newpicsdir, ReadFile readFile)
    : newpicsdir_(std::move(newpicsdir)), readFile_(std::move(readFile))
{
}

cv::Mat FrameFileReader::read(long long k)
{
    const std::string path = framePath(newpicsdir_, k);
    const std::optional<FileIdentity> file = fileIdentity(path);
    const bool identified = file.has_value();
    if (identified && previousRead_ && *file == previousFile_) {
        repeats_ = !frame_.empty();
        // The returned Mat shares its pixels with frame_, so drawing on it would also change the
        // frame returned for a repeat.
        return frame_;
    }
    repeats_ = false;
    if (!identified || !readFile_(path, current_)) {
        // After a failure the next readable frame is decoded afresh, whatever its bytes.
        previousRead_ = false;
        frame_ = cv::Mat();
        return {};
    }
    const bool sameBytes = previousRead_ && current_ == previous_;
    if (!sameBytes) {
        frame_ = cv::Mat();  // the picture before goes before the next one is decoded
        frame_ = current_.empty() ? cv::Mat() : cv::imdecode(current_, cv::IMREAD_COLOR);
        std::swap(previous_, current_);
    }
    repeats_ = sameBytes && !frame_.empty();
    previousRead_ = true;
    previousFile_ = *file;
    return frame_;
}
