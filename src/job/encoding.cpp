/*
 * Turns the numbered frame files into one video, pulling them one at a time through a
 * FrameFileReader, so a run of identical files is decoded once. The writer is released before the
 * wait for the file to settle.
 */
#include "job/encoding.h"

#include <stdexcept>

#include <opencv2/videoio.hpp>

#include "job/file_helpers.h"
#include "job/frame_reader.h"
#include "job/work_folders.h"

namespace {

constexpr double kAfterReleasePause = 1.0;

}  // namespace

void encodeVideo(const std::string& workingFolder, const std::string& newvideodir,
                 long long frameCount, int framesPerSecond,
                 const std::optional<FrameSize>& frameSize, const PauseFn& pause,
                 const std::stop_token& stop)
{
    if (!frameSize) {
        throw std::runtime_error(
            "no picture was fitted, so there is no frame size for the video in " + newvideodir);
    }
    const std::string videopath = newvideodir + "/finalcut.mp4";
    // Whether the writer opened and whether it took each frame go unchecked: whatever it
    // leaves at videopath is the result.
    cv::VideoWriter writer(videopath, cv::VideoWriter::fourcc('D', 'I', 'V', 'X'), framesPerSecond,
                           cv::Size(frameSize->width, frameSize->height));

    FrameFileReader frames(WorkFolders(workingFolder).newpicsdir);
    for (long long k = 1; k <= frameCount; ++k) {
        const cv::Mat frame = frames.read(k);
        // A stop seen here drops the frame just read; unwinding then closes the writer.
        throwIfStopped(stop);
        writer.write(frame);
    }
    // Closes the file now; left to the destructor, that would happen only after the wait below.
    writer.release();

    pause(kAfterReleasePause);
    waitSettled(videopath, pause);
}
