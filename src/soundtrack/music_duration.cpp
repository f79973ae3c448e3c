// SPDX-License-Identifier: GPL-3.0-or-later

#include "soundtrack/music_duration.h"

#include <algorithm>

#include "av/av_error.h"
#include "av/av_packet.h"
#include "av/input_container.h"
#include "base/cancellation.h"
#include "base/file_access.h"

namespace {

int stopRequested(void* stop)
{
    return static_cast<const std::stop_token*>(stop)->stop_requested() ? 1 : 0;
}

// The length of the audio stream from its first packet to the end of its last, read packet by
// packet to the file's end; none when no packet has a timestamp.
std::optional<std::chrono::microseconds> lengthReadToTheEnd(InputContainer& music)
{
    const int audio = av_find_best_stream(&music.context(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (audio < 0) {
        return std::nullopt;
    }
    std::int64_t start = AV_NOPTS_VALUE;
    std::int64_t end = AV_NOPTS_VALUE;
    AvPacket packet;
    while (music.read(*packet.get())) {
        if (packet->stream_index == audio) {
            // A packet without a timestamp follows the one before.
            const std::int64_t begin = packet->pts != AV_NOPTS_VALUE ? packet->pts : end;
            if (begin != AV_NOPTS_VALUE) {
                start = start == AV_NOPTS_VALUE ? begin : std::min(start, begin);
                end = std::max(end == AV_NOPTS_VALUE ? begin : end, begin + packet->duration);
            }
        }
        av_packet_unref(packet.get());
    }
    if (end == AV_NOPTS_VALUE) {
        return std::nullopt;
    }
    const AVRational timeBase = music.context().streams[audio]->time_base;
    return std::chrono::microseconds(av_rescale_q(end - start, timeBase, AV_TIME_BASE_Q));
}

}  // namespace

std::optional<std::chrono::microseconds> musicDuration(const std::string& path,
                                                       const std::stop_token& stop)
{
    // Checked before FFmpeg opens it, which it does by the name of the very file checked where
    // the system has one (ReadableFile::nameForReopening): the open of a FIFO that nobody
    // writes would wait for ever, beyond the reach of any stop.
    const ReadableFile file(path);
    if (!file.isRegularFile()) {
        return std::nullopt;
    }
    // FFmpeg asks before each read, and gives up with an error once a stop is requested.
    const AVIOInterruptCB interrupt{stopRequested, const_cast<std::stop_token*>(&stop)};
    const auto music = InputContainer::open("file:" + file.nameForReopening(), interrupt);
    throwIfStopped(stop);
    if (!music) {
        return std::nullopt;
    }
    const int found = avformat_find_stream_info(&music->context(), nullptr);
    forgetLoggedErrors();
    throwIfStopped(stop);
    if (found < 0) {
        return std::nullopt;
    }
    const AVDurationEstimationMethod method = music->context().duration_estimation_method;
    if (method != AVFMT_DURATION_FROM_PTS && method != AVFMT_DURATION_FROM_STREAM) {
        const auto length = lengthReadToTheEnd(*music);
        throwIfStopped(stop);  // a read ended by the stop reads as the file's end
        return length;
    }
    const std::int64_t duration = music->context().duration;
    if (duration == AV_NOPTS_VALUE || duration < 0) {
        return std::nullopt;
    }
    static_assert(AV_TIME_BASE == 1000000);
    return std::chrono::microseconds(duration);
}
