// SPDX-License-Identifier: GPL-3.0-or-later

#include "video/output_container.h"

#include <cstring>
#include <new>

#include "av/av_error.h"

// Wraps one libavformat muxer from opening the file to closing it. The calls must come in the
// order start, write for each packet, finish, since write uses the stream that start creates, and
// finish closes the file that both write to. The context belongs to the object throughout.
OutputContainer::OutputContainer(const std::string& path) : path_(path)
{
    keepLibraryLogForChecks();
    forgetLoggedErrors();
    checkAv(avformat_alloc_output_context2(&context_, nullptr, "mp4", path.c_str()),
            "cannot set up an MP4 file");
    try {
        checkAv(avio_open(&context_->pb, path.c_str(), AVIO_FLAG_WRITE), "cannot open the file");
    } catch (...) {
        // The destructor does not run for a constructor that throws, so the context is freed here.
        avformat_free_context(context_);
        throw;
    }
}

OutputContainer::~OutputContainer()
{
    // After finish the pointer is null already, and avio_closep then does nothing.
    avio_closep(&context_->pb);
    avformat_free_context(context_);
}

bool OutputContainer::wantsGlobalHeader() const
{
    return (context_->oformat->flags & AVFMT_GLOBALHEADER) != 0;
}

void OutputContainer::start(const AVCodecContext& encoder, std::span<const std::uint8_t> extradata)
{
    stream_ = avformat_new_stream(context_, nullptr);
    if (!stream_) {
        throwAvError("cannot add a video stream");
    }
    checkAv(avcodec_parameters_from_context(stream_->codecpar, &encoder),
            "cannot describe the video stream");
    if (!extradata.empty()) {
        AVCodecParameters& parameters = *stream_->codecpar;
        av_freep(&parameters.extradata);
        parameters.extradata_size = 0;
        // The zeroed padding is required by libavcodec, whose readers may run past the end of the
        // data.
        parameters.extradata =
            static_cast<std::uint8_t*>(av_mallocz(extradata.size() + AV_INPUT_BUFFER_PADDING_SIZE));
        if (!parameters.extradata) {
            throw std::bad_alloc();
        }
        std::memcpy(parameters.extradata, extradata.data(), extradata.size());
        parameters.extradata_size = static_cast<int>(extradata.size());
    }
    // Only a wish: avformat_write_header may pick another time base, which is why write rescales
    // to the stream's own.
    stream_->time_base = encoder.time_base;
    stream_->avg_frame_rate = encoder.framerate;
    stream_->r_frame_rate = encoder.framerate;

    AVDictionary* options = nullptr;
    av_dict_set(&options, "movflags", "+faststart", 0);
    const int written = avformat_write_header(context_, &options);
    av_dict_free(&options);
    checkAv(written, "cannot write the header");
    avio_flush(context_->pb);
    // avio_flush returns nothing, so a failed write shows only in the context's error field.
    checkAv(context_->pb->error, "cannot write the header");
}

void OutputContainer::write(AVPacket& packet, AVRational encoderTimeBase)
{
    av_packet_rescale_ts(&packet, encoderTimeBase, stream_->time_base);
    packet.stream_index = stream_->index;
    checkAv(av_interleaved_write_frame(context_, &packet), "cannot write a frame");
}

void OutputContainer::finish()
{
    checkAv(av_write_trailer(context_), "cannot write the index");
    checkAv(avio_closep(&context_->pb), "cannot close the file");
}
