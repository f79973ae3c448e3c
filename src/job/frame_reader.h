#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <opencv2/core.hpp>

// Reads frame files as 8-bit BGR, the way imread with IMREAD_COLOR does. Consecutive frame
// files are mostly copies of one fitted picture, so a file whose bytes equal those of the
// file before it is not decoded again: its frame is the same picture.
class FrameFileReader {
public:
    explicit FrameFileReader(std::string workingFolder);

    // Frame k (from 1); empty when its file cannot be read or decoded.
    cv::Mat read(long long k);

private:
    std::string workingFolder_;
    std::vector<unsigned char> previous_;
    std::vector<unsigned char> current_;
    bool previousRead_ = false;
    cv::Mat frame_;
};

// Frames 1 to count, read on a thread of their own a few frames ahead of the video
// writer, so that reading and decoding a new picture overlap the encoding of the frames
// before it. Frames that are the same picture share their pixels, so the frames waiting
// hold one or two decoded pictures.
class FrameReadAhead {
public:
    FrameReadAhead(std::string workingFolder, long long count);
    ~FrameReadAhead();
    FrameReadAhead(const FrameReadAhead&) = delete;
    FrameReadAhead& operator=(const FrameReadAhead&) = delete;

    // The next frame, in order; rethrows a failure of the reading thread.
    cv::Mat next();

private:
    void readAll();

    FrameFileReader reader_;
    const long long count_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<cv::Mat> ready_;
    std::exception_ptr failure_;
    bool abandoned_ = false;
    std::thread thread_;
};
