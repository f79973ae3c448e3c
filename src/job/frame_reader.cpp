/*
 * Reads numbered frame files, reusing the last decoded picture when a file's bytes equal its
 * predecessor's. A second class runs such a reader on its own thread and passes frames in order
 * through a bounded queue; one condition variable wakes both sides, and the destructor stops and
 * joins the thread.
 */
#include "job/frame_reader.h"

#include <opencv2/imgcodecs.hpp>

#include "job/file_helpers.h"
#include "job/work_folders.h"

namespace {

// Enough to cover the decoding of a new picture with frames already read.
constexpr std::size_t kFramesAhead = 8;

}  // namespace

FrameFileReader::FrameFileReader(std::string workingFolder)
    : workingFolder_(std::move(workingFolder))
{
}

cv::Mat FrameFileReader::read(long long k)
{
    if (!readWholeFile(framePath(workingFolder_, k), current_)) {
        previousRead_ = false;
        return {};
    }
    if (!previousRead_ || current_ != previous_) {
        frame_ = current_.empty() ? cv::Mat() : cv::imdecode(current_, cv::IMREAD_COLOR);
        std::swap(previous_, current_);
        previousRead_ = true;
    }
    // Equal files in a row return Mats sharing one pixel buffer, so drawing into one alters the
    // others.
    return frame_;
}

FrameReadAhead::FrameReadAhead(std::string workingFolder, long long count)
    : reader_(std::move(workingFolder)), count_(count), thread_([this] { readAll(); })
{
}

FrameReadAhead::~FrameReadAhead()
{
    {
        std::lock_guard lock(mutex_);
        abandoned_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

cv::Mat FrameReadAhead::next()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !ready_.empty() || failure_; });
    // Frames queued before a failure are handed out first; the failure surfaces once the queue is
    // empty.
    if (ready_.empty()) {
        std::rethrow_exception(failure_);
    }
    cv::Mat frame = std::move(ready_.front());
    ready_.pop_front();
    lock.unlock();
    changed_.notify_all();
    return frame;
}

void FrameReadAhead::readAll()
{
    try {
        for (long long k = 1; k <= count_; ++k) {
            cv::Mat frame = reader_.read(k);
            std::unique_lock lock(mutex_);
            // The frame is decoded before this wait, so with eight queued a ninth is already held
            // here.
            changed_.wait(lock, [this] { return abandoned_ || ready_.size() < kFramesAhead; });
            if (abandoned_) {
                return;
            }
            ready_.push_back(std::move(frame));
            lock.unlock();
            changed_.notify_all();
        }
    } catch (...) {
        std::lock_guard lock(mutex_);
        failure_ = std::current_exception();
    }
    changed_.notify_all();
}
