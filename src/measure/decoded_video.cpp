// SPDX-License-Identifier: GPL-3.0-or-later

#include "measure/decoded_video.h"

#include <memory>
#include <new>

extern "C" {
#include <libavutil/avutil.h>
}

#include "av/av_deleters.h"
#include "av/av_error.h"
#include "av/av_packet.h"
#include "av/input_container.h"
#include "video/yuv_converter.h"

// Feeds the decoder one packet at a time and takes the frames that are ready after each, so
// decoded frames do not pile up over a long video. An exception thrown by take ends the decoding
// and passes to the caller.
long long decodeTypedVideo(const std::string& path,
                           const std::function<void(const YuvPlanes&, char)>& take)
{
    const std::unique_ptr<InputContainer> input = InputContainer::open(path);
    if (!input || input->videoStream() < 0) {
        throw AvError("no video stream in " + path);
    }
    const AVStream& stream = *input->context().streams[input->videoStream()];
    const AVCodec* decoder = avcodec_find_decoder(stream.codecpar->codec_id);
    if (!decoder) {
        throw AvError("no decoder for the video of " + path);
    }
    // Both allocators return null only when memory runs out, hence bad_alloc below rather than an
    // AvError.
    const std::unique_ptr<AVCodecContext, FreeCodecContext> codec(avcodec_alloc_context3(decoder));
    const std::unique_ptr<AVFrame, FreeFrame> frame(av_frame_alloc());
    if (!codec || !frame) {
        throw std::bad_alloc();
    }
    checkAv(avcodec_parameters_to_context(codec.get(), stream.codecpar),
            "cannot decode the video of " + path);
    checkAv(avcodec_open2(codec.get(), decoder, nullptr), "cannot decode the video of " + path);
    long long frames = 0;
    const auto receive = [&] {
        while (avcodec_receive_frame(codec.get(), frame.get()) == 0) {
            // Checked on each frame before its planes are viewed, since a stream's pixel format is
            // only certain once a frame is decoded.
            if (frame->format != AV_PIX_FMT_YUV420P) {
                throw AvError("the video of " + path + " is not yuv420p");
            }
            take(planesOf(*frame), av_get_picture_type_char(frame->pict_type));
            ++frames;
            // The planes given to take are views of this frame, so its buffers are released only
            // after take has returned.
            av_frame_unref(frame.get());
        }
    };
    AvPacket packet;
    while (input->read(*packet.get())) {
        if (packet->stream_index == stream.index) {
            checkAv(avcodec_send_packet(codec.get(), packet.get()),
                    "cannot decode the video of " + path);
            receive();
        }
        // Packets of other streams, such as sound, are released here too, before the next read
        // fills the packet again.
        av_packet_unref(packet.get());
    }
    // A null packet tells the decoder that the input is over; without it, frames held back for
    // reordering would be missing from the last receive and from the count.
    checkAv(avcodec_send_packet(codec.get(), nullptr), "cannot decode the video of " + path);
    receive();
    return frames;
}

long long decodeVideo(const std::string& path, const std::function<void(const YuvPlanes&)>& take)
{
    return decodeTypedVideo(path, [&](const YuvPlanes& planes, char) { take(planes); });
}
