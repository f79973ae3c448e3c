#include "video/encoding.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include <opencv2/videoio.hpp>

#include "base/file_helpers.h"
#include "video/frame_reader.h"
#include "video/video_check.h"

namespace {

constexpr double kAfterReleasePause = 1.0;

// What the writer left at videopath is no video: it goes, and the job stops.
[[noreturn]] void discardVideo(const std::string& videopath, const std::string& fault)
{
    std::error_code ignored;
    std::filesystem::remove(videopath, ignored);
    throw std::runtime_error(fault);
}

}  // namespace

void encodeVideo(const std::string& newpicsdir, const std::string& videopath, long long frameCount,
                 int framesPerSecond, const std::optional<FrameSize>& frameSize,
                 const PauseFn& pause, const std::stop_token& stop)
{
    if (!frameSize) {
        throw std::runtime_error("no picture was fitted, so there is no frame size for the video " +
                                 videopath);
    }
    cv::VideoWriter writer(videopath, cv::VideoWriter::fourcc('D', 'I', 'V', 'X'), framesPerSecond,
                           cv::Size(frameSize->width, frameSize->height));
    if (!writer.isOpened()) {
        discardVideo(videopath, "cannot write the video " + videopath);
    }

    FrameFileReader frames(newpicsdir);
    for (long long k = 1; k <= frameCount; ++k) {
        const cv::Mat frame = frames.read(k);
        throwIfStopped(stop);
        writer.write(frame);
    }
    writer.release();

    pause(kAfterReleasePause);
    waitSettled(videopath, pause);
    if (const std::string fault = videoFault(videopath, frameCount); !fault.empty()) {
        discardVideo(videopath, fault);
    }
}
