// SPDX-License-Identifier: GPL-3.0-or-later

#include "video/video_file_writer.h"

#include <new>
#include <stdexcept>

namespace {

// libx264 (through FFmpeg) takes a frame's picture type as the type it must code it as.
AVPictureType pictureType(FrameType type)
{
    switch (type) {
        case FrameType::key:
            return AV_PICTURE_TYPE_I;
        case FrameType::predicted:
            return AV_PICTURE_TYPE_P;
        case FrameType::bidirectional:
            return AV_PICTURE_TYPE_B;
        // A chosen type leaves the switch and becomes AV_PICTURE_TYPE_NONE, which leaves the
        // decision to the encoder.
        case FrameType::chosen:
            break;
    }
    return AV_PICTURE_TYPE_NONE;
}

// The quantiser offset as one region of interest, the whole frame; none for 0.
void setQuantiserOffset(AVFrame& frame, int quantiserOffset)
{
    // The converter's frame is reused, so the offset of the frame before would still hang on it;
    // it is removed even when the new offset is 0.
    av_frame_remove_side_data(&frame, AV_FRAME_DATA_REGIONS_OF_INTEREST);
    if (quantiserOffset == 0) {
        return;
    }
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
    // FFmpeg takes the offset as a fraction from -1 to 1 of the quantiser's range, so an offset of
    // -3 goes in as -3/51.
    region->qoffset = {quantiserOffset, 51};
}

}  // namespace

// The members are initialised in the order the class declares them: the container must exist
// before the encoder, which is opened with the container's answer about global headers.
VideoFileWriter::VideoFileWriter(const std::string& path, FrameSize frameSize, int framesPerSecond,
                                 const EncoderSettings& settings)
    : container_(path),
      encoder_(evenFrameSize(frameSize), framesPerSecond, settings, container_.wantsGlobalHeader()),
      converter_(evenFrameSize(frameSize))
{
    if (settings.repeats == RepeatedFrames::copied) {
        copies_ = CopiedFrames::forStream(encoder_.context(), groupFrames(framesPerSecond));
    }
    // The container starts only once copies_ is settled, as the parameter sets it is given come
    // from there; without copies it gets an empty span.
    container_.start(encoder_.context(),
                     copies_ ? copies_->parameterSets() : std::span<const std::uint8_t>());
}

void VideoFileWriter::write(const cv::Mat& picture)
{
    encode(&converter_.convert(picture));
}

void VideoFileWriter::write(const std::function<void(AVFrame&)>& draw, const FrameCoding& coding)
{
    AVFrame& frame = converter_.writableFrame();
    draw(frame);
    encode(&frame, coding);
}

void VideoFileWriter::writeAgain(const FrameCoding& coding)
{
    if (framesWritten_ == 0) {
        throw std::logic_error("no frame was written before to write again");
    }
    if (copies_) {
        // The repeat goes round encode(), so it passes the frame's number itself and counts the
        // frame here.
        copies_->repeat(framesWritten_, [this](AVPacket& packet) { writePacket(packet); });
        ++framesWritten_;
        return;
    }
    // The converter's frame still holds the picture written last, so only its time, type and
    // offset are set anew.
    encode(&converter_.frame(), coding);
}

void VideoFileWriter::encode(AVFrame* frame, const FrameCoding& coding)
{
    if (frame) {
        frame->pts = framesWritten_;
        // With copies, each frame sent is forced to be an intra picture, whatever type coding asks
        // for.
        frame->pict_type = copies_ ? AV_PICTURE_TYPE_I : pictureType(coding.type);
        setQuantiserOffset(*frame, coding.quantiserOffset);
        // Told before the frame is sent, as its packet may come out during the very same encode
        // call.
        if (copies_) {
            copies_->keyFrameSent(framesWritten_);
        }
    }
    encoder_.encode(frame, [this](AVPacket& packet) {
        if (copies_) {
            copies_->encoded(packet, [this](AVPacket& written) { writePacket(written); });
        } else {
            writePacket(packet);
        }
    });
    // The null frame that ends the stream only drains the encoder and is not counted.
    if (frame) {
        ++framesWritten_;
    }
}

void VideoFileWriter::writePacket(AVPacket& packet)
{
    container_.write(packet, encoder_.context().time_base);
}

void VideoFileWriter::finish()
{
    // The packets still held must reach the container before it is finished, as nothing can be
    // written to it afterwards.
    encode(nullptr);
    container_.finish();
}
