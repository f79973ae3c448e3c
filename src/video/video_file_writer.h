// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <functional>
#include <optional>
#include <string>

#include <opencv2/core.hpp>

#include "base/frame_size.h"
#include "video/copied_frames.h"
#include "video/frame_coding.h"
#include "video/output_container.h"
#include "video/video_encoder.h"
#include "video/yuv_converter.h"

// Writes an MP4 video of 8-bit BGR pictures at a constant frame rate: each picture converted to
// yuv420p once, encoded as settings say (H.264 unless the encoder falls back), the first frame
// at time 0, every frame lasting one frame, the index at the front. A frame of an odd width or
// height is written one column or row smaller. Each failure of FFmpeg's libraries throws
// AvError; a writer destroyed before finish() leaves a file without an index, no video.
class VideoFileWriter {
public:
    VideoFileWriter(const std::string& path, FrameSize frameSize, int framesPerSecond,
                    const EncoderSettings& settings = {});

    // The encoder at work, and whether it is the fallback because settings.encoder is missing.
    std::string encoderName() const { return encoder_.name(); }
    bool fellBack() const { return encoder_.fellBack(); }

    // Writes picture as the next frame.
    void write(const cv::Mat& picture);
    // Writes as the next frame what draw draws into the writer's yuv420p frame of the video's
    // size, which holds the frame written before, coded as coding says (a quantiser offset
    // only where libx264's adaptive quantisation is on: EncoderSettings).
    void write(const std::function<void(AVFrame&)>& draw, const FrameCoding& coding = {});
    // Writes the picture written last again, without converting it again, coded as coding says;
    // with settings.repeats copied and an encoder that allows it, as an exact copy of the frame
    // before it, which the encoder never sees (video/copied_frames), coding ignored.
    void writeAgain(const FrameCoding& coding = {});
    long long framesWritten() const { return framesWritten_; }

    // Encodes what the encoder still holds, writes the index and closes the file.
    void finish();

private:
    void encode(AVFrame* frame, const FrameCoding& coding = {});
    void writePacket(AVPacket& packet);

    OutputContainer container_;
    VideoEncoder encoder_;
    std::optional<CopiedFrames> copies_;
    YuvConverter converter_;
    long long framesWritten_ = 0;
};
