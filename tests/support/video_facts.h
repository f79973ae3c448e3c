#pragma once

#include <filesystem>
#include <vector>

#include <opencv2/core.hpp>

struct VideoFacts {
    int frames = 0;
    cv::Size size;                        // that of every frame; 0 x 0 when they differ or none
    std::vector<cv::Scalar> meanColours;  // one per frame, BGR
};

// Decodes every frame of a video with OpenCV's FFmpeg reader; no frames when it cannot.
VideoFacts readVideo(const std::filesystem::path& file);
