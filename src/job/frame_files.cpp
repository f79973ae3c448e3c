#include <atomic>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

#include "job/cancellation.h"
#include "job/schedule.h"

namespace fs = std::filesystem;

namespace {

constexpr std::uintmax_t kMegabyte = 1024 * 1024;

// The space a file of this size takes on disk: whole blocks of the common 4 KiB.
std::uintmax_t onDisk(std::uintmax_t bytes)
{
    constexpr std::uintmax_t block = 4096;
    return (bytes + block - 1) / block * block;
}

// An absurd frame count must read as "too much", not wrap around to a small number.
constexpr std::uintmax_t kTooMuch = std::numeric_limits<std::uintmax_t>::max();

std::uintmax_t saturatingProduct(std::uintmax_t a, std::uintmax_t b)
{
    return a != 0 && b > kTooMuch / a ? kTooMuch : a * b;
}

std::uintmax_t saturatingSum(std::uintmax_t a, std::uintmax_t b)
{
    return b > kTooMuch - a ? kTooMuch : a + b;
}

// Copies the frame files on two threads, one taking the odd and the other the even frame
// numbers, so that a new file's pages are filled on both cores. A failure is settled as
// copying one frame after the other would: the first failing frame is reported and the
// few files the other thread wrote beyond it are taken away again.
class FrameCopying {
public:
    static constexpr int kLanes = 2;

    FrameCopying(const FrameList& frames, const std::string& newpicsdir, std::stop_token stop)
        : frames_(frames), newpicsdir_(newpicsdir), stop_(std::move(stop))
    {
    }

    void copyLane(int lane)
    {
        long long before = 0;  // the frames of the runs before this one
        for (const FrameRun& run : frames_) {
            const long long first = before + 1 + ((lane - before - 1) % kLanes + kLanes) % kLanes;
            for (long long frame = first; frame <= before + run.frames; frame += kLanes) {
                if (frame > failedFrame_.load() || stop_.stop_requested() ||
                    !copy(run.picture, frame)) {
                    return;
                }
                lastWritten_[lane] = frame;
            }
            before += run.frames;
        }
    }

    // Throws the first failure, or JobCancelled when stop was requested.
    void finish()
    {
        const long long failed = failedFrame_.load();
        if (failed != kNone) {
            for (int lane = 0; lane < kLanes; ++lane) {
                for (long long frame = lastWritten_[lane]; frame > failed; frame -= kLanes) {
                    std::error_code ignored;
                    fs::remove(path(frame), ignored);
                }
            }
            throw std::runtime_error(failure_);
        }
        throwIfStopped(stop_);
    }

private:
    static constexpr long long kNone = std::numeric_limits<long long>::max();

    std::string path(long long frame) const
    {
        return newpicsdir_ + "/" + std::to_string(frame) + ".png";
    }

    bool copy(const std::string& picture, long long frame)
    {
        try {
            const std::string target = path(frame);
            std::error_code error;
            fs::copy_file(picture, target, fs::copy_options::overwrite_existing, error);
            if (error) {
                fail(frame, "cannot write the frame file " + target + " (a copy of " + picture +
                                "): " + error.message());
            }
            return !error;
        } catch (const std::exception& failure) {
            fail(frame, failure.what());
            return false;
        }
    }

    void fail(long long frame, const std::string& message)
    {
        std::lock_guard lock(mutex_);
        if (frame < failedFrame_.load()) {
            failedFrame_ = frame;
            failure_ = message;
        }
    }

    const FrameList& frames_;
    const std::string& newpicsdir_;
    const std::stop_token stop_;
    std::atomic<long long> failedFrame_{kNone};
    long long lastWritten_[kLanes] = {};
    std::mutex mutex_;
    std::string failure_;
};

}  // namespace

void ensureSpaceForFrameFiles(const FrameList& frames, const std::string& newpicsdir)
{
    std::uintmax_t needed = 0;
    for (const FrameRun& run : frames) {
        std::error_code error;
        const std::uintmax_t size = fs::file_size(run.picture, error);
        if (error || run.frames <= 0) {
            continue;  // the copy itself will name the picture that cannot be read
        }
        needed = saturatingSum(needed, saturatingProduct(onDisk(size), run.frames));
    }
    if (needed == 0) {
        return;
    }
    std::error_code error;
    const fs::space_info space = fs::space(newpicsdir, error);
    if (error) {
        return;  // likewise, the first copy will say what is wrong with the folder
    }
    if (needed > space.available) {
        throw std::runtime_error("not enough free disk space for the frame files: need " +
                                 std::to_string((needed + kMegabyte - 1) / kMegabyte) + " MB, " +
                                 std::to_string(space.available / kMegabyte) + " MB free in " +
                                 newpicsdir);
    }
}

void writeFrameFiles(const FrameList& frames, const std::string& newpicsdir,
                     const std::stop_token& stop)
{
    FrameCopying copying(frames, newpicsdir, stop);
    std::vector<std::thread> others;
    for (int lane = 1; lane < FrameCopying::kLanes; ++lane) {
        others.emplace_back([&copying, lane] { copying.copyLane(lane); });
    }
    copying.copyLane(0);
    for (auto& other : others) {
        other.join();
    }
    copying.finish();
}
