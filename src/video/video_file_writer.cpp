// SPDX-License-Identifier: GPL-3.0-or-later

#include "video/video_file_writer.h"

#include <stdexcept>

VideoFileWriter::VideoFileWriter(const std::string& path, FrameSize frameSize, int framesPerSecond,
                                 const EncoderSettings& settings)
    : container_(path),
      encoder_(evenFrameSize(frameSize), framesPerSecond, settings, container_.wantsGlobalHeader()),
      converter_(evenFrameSize(frameSize))
{
    container_.start(encoder_.context());
}

void VideoFileWriter::write(const cv::Mat& picture)
{
    encode(&converter_.convert(picture));
}

void VideoFileWriter::write(const std::function<void(AVFrame&)>& draw)
{
    AVFrame& frame = converter_.writableFrame();
    draw(frame);
    encode(&frame);
}

void VideoFileWriter::writeAgain()
{
    if (framesWritten_ == 0) {
        throw std::logic_error("no frame was written before to write again");
    }
    encode(&converter_.frame());
}

void VideoFileWriter::encode(AVFrame* frame)
{
    const AVRational timeBase = encoder_.context().time_base;
    if (frame) {
        frame->pts = framesWritten_;
    }
    encoder_.encode(frame, [&](AVPacket& packet) { container_.write(packet, timeBase); });
    if (frame) {
        ++framesWritten_;
    }
}

void VideoFileWriter::finish()
{
    encode(nullptr);
    container_.finish();
}
