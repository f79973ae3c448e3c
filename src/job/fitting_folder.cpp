#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "job/cancellation.h"
#include "job/file_helpers.h"
#include "job/fitted_picture.h"
#include "job/fitting.h"

namespace {

// Two fitting threads keep both cores busy: decoding, blurring and encoding a picture each
// run on one core. More would only hold more decoded pictures in memory.
constexpr std::size_t kFittingThreads = 2;

// How many pictures may be fitted ahead of the one whose file is written next.
constexpr std::size_t kFittedAhead = 3;

struct Outcome {
    bool done = false;
    std::vector<unsigned char> png;
    std::exception_ptr failure;
};

// Fits the pictures on worker threads while the calling thread writes their files strictly
// in listing order and stops at the first failure in that order, so the folder ends up
// exactly as fitting one picture after the other would leave it.
class OrderedFitting {
public:
    OrderedFitting(const std::vector<std::string>& pictures, FitSide side, FrameSize frame,
                   std::stop_token stop)
        : pictures_(pictures),
          side_(side),
          frame_(frame),
          stop_(std::move(stop)),
          outcomes_(pictures.size())
    {
        const std::size_t threads = std::min(kFittingThreads, pictures.size());
        try {
            for (std::size_t i = 0; i < threads; ++i) {
                workers_.emplace_back([this] { work(); });
            }
        } catch (...) {
            finish();
            throw;
        }
    }

    ~OrderedFitting() { finish(); }

    OrderedFitting(const OrderedFitting&) = delete;
    OrderedFitting& operator=(const OrderedFitting&) = delete;

    // The PNG bytes of picture index, once fitted; rethrows its failure.
    std::vector<unsigned char> take(std::size_t index)
    {
        std::unique_lock lock(mutex_);
        if (!changed_.wait(lock, stop_, [&] { return outcomes_[index].done; })) {
            throw JobCancelled();
        }
        Outcome outcome = std::move(outcomes_[index]);
        if (outcome.failure) {
            std::rethrow_exception(outcome.failure);
        }
        return std::move(outcome.png);
    }

    // Called once the file of picture index is written: lets the workers run further ahead.
    void saved(std::size_t index)
    {
        {
            std::lock_guard lock(mutex_);
            saved_ = index + 1;
        }
        changed_.notify_all();
    }

private:
    // Stops the workers from taking another picture and waits for the ones at work.
    void finish()
    {
        {
            std::lock_guard lock(mutex_);
            abandoned_ = true;
        }
        changed_.notify_all();
        for (auto& worker : workers_) {
            worker.join();
        }
        workers_.clear();
    }

    void work()
    {
        for (;;) {
            std::size_t index = 0;
            {
                std::unique_lock lock(mutex_);
                const bool go = changed_.wait(lock, stop_, [&] {
                    return abandoned_ || next_ >= pictures_.size() || next_ < saved_ + kFittedAhead;
                });
                if (!go || abandoned_ || next_ >= pictures_.size()) {
                    return;
                }
                index = next_++;
            }
            Outcome outcome;
            try {
                outcome.png = fitPictureToPng(pictures_[index], side_, frame_.width, frame_.height);
            } catch (...) {
                outcome.failure = std::current_exception();
            }
            outcome.done = true;
            {
                std::lock_guard lock(mutex_);
                outcomes_[index] = std::move(outcome);
            }
            changed_.notify_all();
        }
    }

    const std::vector<std::string>& pictures_;
    const FitSide side_;
    const FrameSize frame_;
    const std::stop_token stop_;

    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::vector<Outcome> outcomes_;
    std::size_t next_ = 0;   // the next picture a worker takes
    std::size_t saved_ = 0;  // pictures whose files are written
    bool abandoned_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace

std::optional<FrameSize> fitPictureFolder(const std::string& orpicsdir, int colorx, int orWidth,
                                          int orHeight, const std::string& workingFolder,
                                          const std::stop_token& stop)
{
    const std::vector<std::string> pictures = listFolder(orpicsdir);
    if (pictures.empty()) {
        return std::nullopt;
    }
    const FrameSize frame = frameSizeFor(colorx, orWidth, orHeight);
    const FitSide side = colorx == 1 ? FitSide::width : FitSide::height;

    OrderedFitting fitting(pictures, side, frame, stop);
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        throwIfStopped(stop);
        const std::vector<unsigned char> png = fitting.take(i);
        saveFittedPicture(png, fittedPicturePath(pictures[i], workingFolder), pictures[i]);
        fitting.saved(i);
    }
    return frame;
}
