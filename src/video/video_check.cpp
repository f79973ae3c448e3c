#include "video/video_check.h"

#include <filesystem>
#include <system_error>

#include <opencv2/videoio.hpp>

std::optional<long long> storedFrameCount(const std::string& path)
{
    const cv::VideoCapture reader(path, cv::CAP_FFMPEG);
    if (!reader.isOpened()) {
        return std::nullopt;
    }
    return static_cast<long long>(reader.get(cv::CAP_PROP_FRAME_COUNT));
}

std::string videoFault(const std::string& path, long long frameCount)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error) {
        return "the video " + path + " was not made";
    }
    if (size == 0) {
        return "the video " + path + " is empty";
    }
    if (frameCount == 0) {
        return {};
    }
    const auto stored = storedFrameCount(path);
    if (!stored) {
        return "the video " + path + " is not whole: no video reader opens it";
    }
    if (*stored != frameCount) {
        return "the video " + path + " is not whole: it holds " + std::to_string(*stored) +
               " frames, not " + std::to_string(frameCount);
    }
    return {};
}
