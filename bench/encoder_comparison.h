// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The encoders the benchmark sets against each other on the same frames: the job's own video,
// the ffmpeg program's pipeline with the job's preset, tune and CRF (the anchor) and OpenCV's
// writer with mp4v (the old way).

// One fitted picture's unbroken run of frames.
struct PictureRun {
    std::filesystem::path picture;  // kept beyond the job's end
    long long frames = 0;
};
using PictureRuns = std::vector<PictureRun>;

// Reads which fitted picture of midpics each frame file of newpics shows (frames 1 to N, by
// file identity, or by bytes where the frame files are copies) and keeps each picture in
// keepFolder under a new name (a hard link where the file system allows), so that the runs
// outlive the job's removal of midpics.
PictureRuns captureRuns(const std::filesystem::path& midpics, const std::filesystem::path& newpics,
                        const std::filesystem::path& keepFolder);

long long frameCount(const PictureRuns& runs);

// The runs as lines of a text file, "<frames> <picture>", and back.
void writeRuns(const PictureRuns& runs, const std::filesystem::path& file);
PictureRuns readRuns(const std::filesystem::path& file);

// The ffmpeg program makes the same video from the pictures: the concat demuxer with each
// picture's run length, the job's codec settings but for its motion analysis (the preset's own,
// as a hand-made pipeline has it: EncoderSettings::analysis is left out), frames at a constant
// 25 per second. Returns the seconds taken.
double encodeWithFfmpegProgram(const PictureRuns& runs, int framesPerSecond,
                               const std::filesystem::path& video);

// The arguments encodeWithFfmpegProgram gives the ffmpeg program after its input.
std::vector<std::string> ffmpegCodecArguments();

// OpenCV's writer with mp4v, as the job encoded before: each picture decoded once and written
// once per frame of its run. Returns the seconds taken, decoding included.
double encodeWithOpenCvMp4v(const PictureRuns& runs, int framesPerSecond,
                            const std::filesystem::path& video);

// The mean over all frames of each frame's PSNR against its fitted picture, in 8-bit BGR, the
// frames decoded with FFmpeg's libraries and turned into BGR with the colour matrix the video
// states (BT.601 where it states none, as OpenCV's writer leaves it). Throws when the video
// holds another number of frames than the runs.
double meanPsnr(const std::filesystem::path& video, const PictureRuns& runs);

// What the comparison finds, in a folder holding runs.txt, job.mp4 and anchor.mp4: it makes
// mp4v.mp4 with OpenCV's writer (timed) and measures the three videos.
struct Comparison {
    double oldWaySeconds = 0;
    double jobMegabytes = 0, anchorMegabytes = 0, oldWayMegabytes = 0;
    double jobPsnr = 0, anchorPsnr = 0, oldWayPsnr = 0;
};
Comparison compareEncoders(const std::filesystem::path& folder, int framesPerSecond);

// The comparison as one line of a text file, and back.
void writeComparison(const Comparison& comparison, const std::filesystem::path& file);
Comparison readComparison(const std::filesystem::path& file);
