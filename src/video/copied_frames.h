// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "av/av_packet.h"
#include "video/h264/sequence_parameters.h"

// Writes the frames that repeat the frame before them without the encoder, for an H.264 encoder
// that codes every frame it is sent as an IDR frame and returns its packets in the order it was
// sent them (no B-frames): each repeat is a skipped frame (video/h264/skipped_frames), which
// decodes to exactly the key frame before it, in a few bytes; and where a group of pictures
// would grow longer than groupSize frames, the key frame's packet again, so that a run of one
// picture shows that picture from wherever it is entered. The encoder holds its packets back
// a few frames, so each repeat is written after its key frame's packet: in the order of the
// frames, each lasting one frame, its times in frames.
class CopiedFrames {
public:
    using Write = std::function<void(AVPacket&)>;

    // The copies for an opened encoder's stream; none when its parameter sets (the encoder's
    // extradata, annex B) describe a stream that skipped frames cannot join.
    static std::optional<CopiedFrames> forStream(const AVCodecContext& encoder, int groupSize);

    // The encoder's parameter sets and the skipped frames' own, annex B: the stream's extradata.
    const std::vector<std::uint8_t>& parameterSets() const { return parameterSets_; }

    // The frame at pts was sent to the encoder, as an IDR frame.
    void keyFrameSent(long long pts);
    // The frame at pts repeats the frame before it: writes it now when the packets of the frames
    // before it are written, else once they are.
    void repeat(long long pts, const Write& write);
    // Writes the encoder's next packet, then the repeats that waited for it.
    void encoded(AVPacket& packet, const Write& write);

private:
    CopiedFrames(SequenceParameters sps, std::vector<std::uint8_t> parameterSets, int groupSize);
    void writeRepeat(long long pts, const Write& write);

    // A key frame sent and not yet back from the encoder, with the repeats that follow it.
    struct Waiting {
        long long pts = 0;
        long long repeats = 0;
    };

    SequenceParameters sps_;
    std::vector<std::uint8_t> parameterSets_;
    int groupSize_;
    std::deque<Waiting> waiting_;
    std::vector<std::uint8_t> keyFrame_;  // the last key frame's packet data
    long long keyPts_ = 0;
    AvPacket packet_;
};
