// SPDX-License-Identifier: GPL-3.0-or-later

#include "video/copied_frames.h"

#include <cstring>
#include <span>
#include <stdexcept>

#include "av/av_error.h"
#include "video/h264/nal_units.h"
#include "video/h264/skipped_frames.h"

namespace {

// Builds packets for frames that repeat a picture and slots them between the packets an encoder
// returns late. forStream first checks that the stream allows this and adds the picture parameters
// the skipped frames need. After that keyFrameSent and repeat must be called in frame order, while
// encoded takes each returned packet and releases the repeats queued behind it. The queue of
// waiting key frames, the last key frame's bytes and its time are the state they share.
constexpr int kSequenceParameterSetType = 7;

void setData(AVPacket& packet, std::span<const std::uint8_t> data)
{
    // The packet is used again for each repeat, and av_new_packet does not free an old payload, so
    // that is released first.
    av_packet_unref(&packet);
    checkAv(av_new_packet(&packet, static_cast<int>(data.size())),
            "cannot make a packet for a repeated frame");
    std::memcpy(packet.data, data.data(), data.size());
}

}  // namespace

std::optional<CopiedFrames> CopiedFrames::forStream(const AVCodecContext& encoder, int groupSize)
{
    if (encoder.codec_id != AV_CODEC_ID_H264 || encoder.max_b_frames > 0) {
        return std::nullopt;
    }
    const std::vector<NalUnit> units = annexBUnits(std::span<const std::uint8_t>(
        encoder.extradata, static_cast<std::size_t>(std::max(encoder.extradata_size, 0))));
    std::vector<std::uint8_t> parameterSets;
    std::optional<SequenceParameters> sps;
    for (const NalUnit& unit : units) {
        if (nalUnitType(unit) == kSequenceParameterSetType) {
            if (sps) {
                return std::nullopt;  // which one the frames refer to is not known
            }
            sps = readSequenceParameters(unit);
        }
        appendAnnexB(parameterSets, unit);
    }
    if (!sps || !cannotSkipFrames(*sps).empty()) {
        return std::nullopt;
    }
    // Built from the encoder's own sequence parameters and appended after its sets, which stay in
    // their order.
    appendAnnexB(parameterSets, skippedFramesPictureParameters(*sps));
    return CopiedFrames(*sps, std::move(parameterSets), groupSize);
}

CopiedFrames::CopiedFrames(SequenceParameters sps, std::vector<std::uint8_t> parameterSets,
                           int groupSize)
    : sps_(sps), parameterSets_(std::move(parameterSets)), groupSize_(groupSize)
{
}

void CopiedFrames::keyFrameSent(long long pts)
{
    waiting_.push_back({pts, 0});
}

void CopiedFrames::repeat(long long pts, const Write& write)
{
    // While a key frame is still in the encoder, a repeat is only counted on the newest one. Once
    // the queue is empty, the last key frame's bytes are at hand and the repeat can go out
    // directly.
    if (waiting_.empty()) {
        if (keyFrame_.empty()) {
            throw std::logic_error("a repeated frame has no key frame before it");
        }
        writeRepeat(pts, write);
    } else {
        ++waiting_.back().repeats;
    }
}

void CopiedFrames::encoded(AVPacket& packet, const Write& write)
{
    // Packets come back in the order sent, so each must match the front of the queue. Another time
    // or a missing key flag would attach the repeats to the wrong picture.
    if (waiting_.empty() || packet.pts != waiting_.front().pts ||
        !(packet.flags & AV_PKT_FLAG_KEY)) {
        throw AvError("the encoder returned a frame that was not sent to it as a key frame");
    }
    const Waiting key = waiting_.front();
    waiting_.pop_front();
    // The bytes are copied before write gets the packet, which it may change. Later repeats need
    // them.
    keyFrame_.assign(packet.data, packet.data + packet.size);
    keyPts_ = key.pts;
    write(packet);
    // Only a count was stored, so the repeats must follow their key frame without a gap: a key at
    // 10 with 3 repeats gives 11, 12 and 13.
    for (long long k = 1; k <= key.repeats; ++k) {
        writeRepeat(key.pts + k, write);
    }
}

void CopiedFrames::writeRepeat(long long pts, const Write& write)
{
    AVPacket& packet = *packet_.get();
    // With groupSize 30 and a key at 0, frames 1 to 29 are skipped frames and frame 30 is the key
    // packet again, from which the distance then counts anew.
    if (pts - keyPts_ >= groupSize_) {
        setData(packet, keyFrame_);
        packet.flags = AV_PKT_FLAG_KEY;
        keyPts_ = pts;
    } else {
        std::vector<std::uint8_t> frame;
        appendAnnexB(frame, skippedFrame(sps_, pts - keyPts_));
        setData(packet, frame);
        packet.flags = 0;
    }
    packet.pts = pts;
    // Without B-frames nothing is reordered, so decoding and presentation times are equal.
    packet.dts = pts;
    packet.duration = 1;
    write(packet);
    av_packet_unref(&packet);
}
