#include "support/video_facts.h"

#include <opencv2/videoio.hpp>

VideoFacts readVideo(const std::filesystem::path& file)
{
    cv::VideoCapture capture(file.string(), cv::CAP_FFMPEG);
    VideoFacts facts;
    bool sameSize = true;
    cv::Mat frame;
    while (capture.read(frame)) {
        sameSize = sameSize && (facts.frames == 0 || frame.size() == facts.size);
        ++facts.frames;
        facts.size = frame.size();
        facts.meanColours.push_back(cv::mean(frame));
    }
    if (!sameSize) {
        facts.size = cv::Size();
    }
    return facts;
}
