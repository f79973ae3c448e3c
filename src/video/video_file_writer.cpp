// SPDX-License-Identifier: GPL-3.0-or-later

#include "video/video_file_writer.h"

#include <new>
#include <stdexcept>

VideoFileWriter::VideoFileWriter(const std::string& path, FrameSize frameSize, int framesPerSecond,
                                 const EncoderSettings& settings)
    : repeatsAsSkips_(settings.repeatsAsSkips),
      container_(path),
      encoder_(evenFrameSize(frameSize), framesPerSecond, settings, container_.wantsGlobalHeader()),
      converter_(evenFrameSize(frameSize))
{
    container_.start(encoder_.context());
}

void VideoFileWriter::write(const cv::Mat& picture)
{
    AVFrame& frame = converter_.convert(picture);
    markRepeat(frame, false);
    encode(&frame);
}

void VideoFileWriter::write(const std::function<void(AVFrame&)>& draw)
{
    AVFrame& frame = converter_.writableFrame();
    draw(frame);
    markRepeat(frame, false);
    encode(&frame);
}

void VideoFileWriter::writeAgain()
{
    if (framesWritten_ == 0) {
        throw std::logic_error("no frame was written before to write again");
    }
    markRepeat(converter_.frame(), true);
    encode(&converter_.frame());
}

void VideoFileWriter::markRepeat(AVFrame& frame, bool repeat)
{
    if (!repeatsAsSkips_) {
        return;
    }
    av_frame_remove_side_data(&frame, AV_FRAME_DATA_REGIONS_OF_INTEREST);
    if (!repeat) {
        return;
    }
    // One region, the whole frame, at the coarsest offset.
    AVFrameSideData* data = av_frame_new_side_data(&frame, AV_FRAME_DATA_REGIONS_OF_INTEREST,
                                                   sizeof(AVRegionOfInterest));
    if (!data) {
        throw std::bad_alloc();
    }
    auto* region = reinterpret_cast<AVRegionOfInterest*>(data->data);
    *region = {};
    region->self_size = sizeof(AVRegionOfInterest);
    region->right = frame.width;
    region->bottom = frame.height;
    region->qoffset = {1, 1};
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
