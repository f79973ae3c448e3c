// SPDX-License-Identifier: GPL-3.0-or-later

#include "video/video_check.h"

#include <filesystem>
#include <system_error>

#include "av/av_packet.h"
#include "av/input_container.h"
#include "base/path_text.h"

// Checks a finished video by reading it back and counting its packets, without decoding a frame.
// videoFault goes from the cheap tests to the dear one: the file's presence, its size, then the
// count from storedFrameCount.
std::optional<long long> storedFrameCount(const std::string& path)
{
    const auto input = InputContainer::open(path);
    if (!input) {
        return std::nullopt;
    }
    const int video = input->videoStream();
    if (video < 0) {
        return std::nullopt;
    }
    // Every stream but the video's is skipped without being read.
    for (unsigned i = 0; i < input->context().nb_streams; ++i) {
        if (static_cast<int>(i) != video) {
            input->context().streams[i]->discard = AVDISCARD_ALL;
        }
    }
    long long frames = 0;
    AvPacket packet;
    while (input->read(*packet.get())) {
        // A packet cut off by the end of the file still comes out of libavformat, but flagged
        // corrupt, so it is not counted.
        if (packet->stream_index == video && !(packet->flags & AV_PKT_FLAG_CORRUPT)) {
            ++frames;
        }
        // Releases the data before the packet is used for the next read.
        av_packet_unref(packet.get());
    }
    return frames;
}

std::string videoFault(const std::string& path, long long frameCount)
{
    std::error_code error;
    // With an error code given, a missing file is reported as a fault rather than thrown.
    const auto size = std::filesystem::file_size(pathOf(path), error);
    if (error) {
        return "the video " + path + " was not made";
    }
    if (size == 0) {
        return "the video " + path + " is empty";
    }
    if (frameCount == 0) {
        return {};
    }
    const auto stored = storedFrameCount(path);
    if (!stored) {
        return "the video " + path + " is not whole: no video reader opens it";
    }
    if (*stored != frameCount) {
        return "the video " + path + " is not whole: it holds " + std::to_string(*stored) +
               " frames, not " + std::to_string(frameCount);
    }
    return {};
}
