// SPDX-License-Identifier: GPL-3.0-or-later

#include "soundtrack/music_check.h"

#include <memory>
#include <string>

#include <QCoreApplication>

#include "av/av_deleters.h"
#include "av/av_error.h"
#include "av/av_packet.h"
#include "av/input_container.h"
#include "base/file_access.h"

namespace {

// Enough for any decoder to give its first sound (Vorbis gives none for its first packet),
// and few enough to take a moment even where every packet fails; the packets of other
// streams (a video's pictures) that lie between are bounded too.
constexpr int kSoundPacketsTried = 64;
constexpr int kPacketsRead = 1024;

std::string reason(const char* text)
{
    return QCoreApplication::translate("Reason", text).toStdString();
}

// A decoder opened for one stream of sound; freed on destruction.
class AudioDecoder {
public:
    // Throws AvError when the decoder cannot be opened for stream.
    AudioDecoder(const AVCodec& codec, const AVStream& stream)
        : context_(avcodec_alloc_context3(&codec)), frame_(av_frame_alloc())
    {
        if (!context_ || !frame_) {
            throw AvError("cannot allocate the decoder " + std::string(codec.name));
        }
        checkAv(avcodec_parameters_to_context(context_.get(), stream.codecpar),
                "cannot set up the decoder " + std::string(codec.name));
        checkAv(avcodec_open2(context_.get(), &codec, nullptr),
                "cannot open the decoder " + std::string(codec.name));
    }

    // Decodes packet (null: the end of the stream, which lets out what the decoder holds);
    // true once sound came of it. *error is set to the decoder's last error, if any.
    bool soundFrom(const AVPacket* packet, int* error)
    {
        const int sent = avcodec_send_packet(context_.get(), packet);
        forgetLoggedErrors();
        if (sent < 0 && sent != AVERROR(EAGAIN) && sent != AVERROR_EOF) {
            *error = sent;
        }
        for (;;) {
            const int received = avcodec_receive_frame(context_.get(), frame_.get());
            forgetLoggedErrors();
            if (received >= 0) {
                const bool sound = frame_->nb_samples > 0;
                av_frame_unref(frame_.get());
                if (sound) {
                    return true;
                }
                continue;
            }
            if (received != AVERROR(EAGAIN) && received != AVERROR_EOF) {
                *error = received;
            }
            return false;
        }
    }

private:
    std::unique_ptr<AVCodecContext, FreeCodecContext> context_;
    std::unique_ptr<AVFrame, FreeFrame> frame_;
};

}  // namespace

std::string musicSoundFault(const std::string& path)
{
    const ReadableFile file(path);
    if (!file.isRegularFile()) {
        return {};
    }
    int error = 0;
    const auto music = InputContainer::open("file:" + file.nameForReopening(), {}, &error);
    if (!music) {
        return reason(QT_TRANSLATE_NOOP("Reason", "FFmpeg cannot read it as sound")) + ": " +
               avErrorText(error);
    }
    // Some containers (MPEG-TS, raw AAC) tell their streams' codecs only once read a little.
    avformat_find_stream_info(&music->context(), nullptr);
    forgetLoggedErrors();
    const int audio =
        av_find_best_stream(&music->context(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (audio < 0) {
        return reason(QT_TRANSLATE_NOOP("Reason", "it holds no sound"));
    }
    const AVStream& stream = *music->context().streams[audio];
    const AVCodec* codec = avcodec_find_decoder(stream.codecpar->codec_id);
    if (!codec) {
        return reason(QT_TRANSLATE_NOOP("Reason", "FFmpeg has no decoder for its sound")) + " (" +
               avcodec_get_name(stream.codecpar->codec_id) + ")";
    }
    const std::string undecodable =
        reason(QT_TRANSLATE_NOOP("Reason", "no sound could be decoded from its start"));
    try {
        AudioDecoder decoder(*codec, stream);
        error = 0;
        AvPacket packet;
        int soundPackets = 0;
        for (int read = 0;
             read < kPacketsRead && soundPackets < kSoundPacketsTried && music->read(*packet.get());
             ++read) {
            bool sound = false;
            if (packet->stream_index == audio) {
                ++soundPackets;
                sound = decoder.soundFrom(packet.get(), &error);
            }
            av_packet_unref(packet.get());
            if (sound) {
                return {};
            }
        }
        if (decoder.soundFrom(nullptr, &error)) {
            return {};
        }
    } catch (const AvError& failure) {
        return undecodable + ": " + failure.what();
    }
    return error < 0 ? undecodable + ": " + avErrorText(error) : undecodable;
}
