// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <span>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

// An MP4 file written through libavformat, with one video stream: opened for writing on
// construction, given its stream and header, fed packets, and finished with its index (moov)
// before the frames (mdat), as "movflags=+faststart" puts it. Each failure throws AvError
// naming the file. Destroyed unfinished, it closes the file without an index.
class OutputContainer {
public:
    explicit OutputContainer(const std::string& path);
    ~OutputContainer();
    OutputContainer(const OutputContainer&) = delete;
    OutputContainer& operator=(const OutputContainer&) = delete;

    // Whether the format keeps the codec's set-up in the header rather than in the frames
    // (MP4 does): the encoder is then opened with AV_CODEC_FLAG_GLOBAL_HEADER.
    bool wantsGlobalHeader() const;

    // Adds the video stream of an opened encoder and writes the file's header. The header is
    // flushed at once, so that a file that takes no byte (a full disk) fails here, before any
    // frame. extradata, when not empty, stands for the encoder's own (its parameter sets).
    void start(const AVCodecContext& encoder, std::span<const std::uint8_t> extradata = {});

    // Writes one encoded packet, its times in the encoder's time base; the packet is left empty.
    void write(AVPacket& packet, AVRational encoderTimeBase);

    // Writes the index, moves it to the front and closes the file.
    void finish();

private:
    std::string path_;
    AVFormatContext* context_ = nullptr;
    AVStream* stream_ = nullptr;
};
