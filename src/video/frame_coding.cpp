// SPDX-License-Identifier: GPL-3.0-or-later

#include "video/frame_coding.h"

#include <stdexcept>
#include <string>

namespace {

// Codes blends left to the encoder: each blend finer, a key frame at each picture's first frame
// alone.
void codeBlendsAsChosen(const EffectTimeline& timeline, const EncoderSettings& settings,
                        std::vector<FrameCoding>& codings)
{
    for (long long k = 0; k < timeline.frameCount(); ++k) {
        if (timeline.look(k).next) {
            codings[k] = {FrameType::chosen, settings.crossfadeOffsets.blend};
        } else if (timeline.startsPicture(k)) {
            codings[k] = {FrameType::key, 0};
        }
    }
}

}  // namespace

std::vector<FrameCoding> frameCodings(const EffectTimeline& timeline,
                                      const EncoderSettings& settings, int groupSize)
{
    const long long count = timeline.frameCount();
    std::vector<FrameCoding> codings(static_cast<std::size_t>(count));
    if (settings.blendCoding == BlendCoding::chosen) {
        codeBlendsAsChosen(timeline, settings, codings);
        return codings;
    }
    if (settings.bFrames < kCrossfadeFrames) {
        throw std::invalid_argument("a crossfade's blends coded between its pictures need " +
                                    std::to_string(kCrossfadeFrames) + " B-frames");
    }
    std::vector<bool> blend(static_cast<std::size_t>(count));
    for (long long k = 0; k < count; ++k) {
        blend[k] = timeline.look(k).next.has_value();
    }
    const auto followsBlend = [&](long long k) { return k > 0 && !blend[k] && blend[k - 1]; };
    const auto heldAlone = [&](long long k) { return k > 0 && !blend[k] && !followsBlend(k); };
    // For each k, the first frame from k on that shows its picture alone and is not the first
    // after blends, or the video's end: where a group of pictures may start.
    std::vector<long long> nextHeld(static_cast<std::size_t>(count) + 1, count);
    for (long long k = count - 1; k >= 0; --k) {
        nextHeld[k] = heldAlone(k) ? k : nextHeld[k + 1];
    }
    long long groupStart = 0;
    for (long long k = 0; k < count; ++k) {
        FrameCoding& coding = codings[k];
        if (blend[k]) {
            coding = {FrameType::bidirectional, settings.crossfadeOffsets.blend};
        } else if (followsBlend(k)) {
            coding = {FrameType::predicted, settings.crossfadeOffsets.pictureAfterBlend};
        } else if (timeline.startsPicture(k)) {
            coding = {FrameType::key, 0};
        } else if (nextHeld[k + 1] - groupStart >= groupSize) {
            coding = {FrameType::key, settings.crossfadeOffsets.heldKey};
        }
        if (coding.type == FrameType::key) {
            groupStart = k;
        }
    }
    return codings;
}
