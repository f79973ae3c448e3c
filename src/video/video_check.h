#pragma once

#include <optional>
#include <string>

// The number of frames that the video at path states for its video stream, as OpenCV's
// FFmpeg reader reports it from the container; none when the reader cannot open the file as
// a video: no file, no video stream, or no index, as when the writing was cut short before
// the end. A video of no frames does not open either.
std::optional<long long> storedFrameCount(const std::string& path);

// Why the file at path is not a whole video of frameCount frames, naming the file; empty
// when it is one. Since no reader opens a video of no frames, for a frameCount of 0 any
// file that is not empty counts as whole.
std::string videoFault(const std::string& path, long long frameCount);
