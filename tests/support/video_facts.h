// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

struct VideoFacts {
    int frames = 0;
    cv::Size size;                        // that of every frame; 0 x 0 when they differ or none
    std::vector<cv::Scalar> meanColours;  // one per frame, BGR
    // What the container and the video stream state.
    std::string codec;        // "h264", "mpeg4", ...
    std::string profile;      // "High", "Simple Profile", ...
    int level = 0;            // as avcodec numbers it: 40 for H.264 level 4.0
    std::string pixelFormat;  // "yuv420p", ...
    std::string colourSpace;  // "bt709", ...
    double framesPerSecond = 0;
    double seconds = 0;                // the file's duration
    double startSeconds = 0;           // the time the first frame is shown
    std::vector<double> frameSeconds;  // when each decoded frame is shown
    std::vector<std::string> boxes;    // the MP4 file's top-level boxes, in order: ftyp, moov, ...
    std::vector<cv::Mat> pictures;     // each frame, BGR, when asked for
};

// Decodes every frame of a video with FFmpeg's libraries (the way a player does) and notes what
// its container states, keeping each frame's picture when keepPictures; no frames when it
// cannot.
VideoFacts readVideo(const std::filesystem::path& file, bool keepPictures = false);

// Whether the boxes put the index (moov) before the frames (mdat), as a player reading from the
// start needs.
bool indexBeforeFrames(const VideoFacts& facts);
