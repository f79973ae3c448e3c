// SPDX-License-Identifier: GPL-3.0-or-later

#include "video/copied_frames.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "av/av_packet.h"
#include "av/input_container.h"
#include "measure/decoded_video.h"
#include "support/temp_work_folder.h"
#include "video/h264/nal_units.h"
#include "video/h264/sequence_parameters.h"
#include "video/video_encoder.h"
#include "video/video_file_writer.h"

namespace fs = std::filesystem;

namespace {

// Fine detail everywhere, which an encoder refining a picture over its repeats would change.
cv::Mat textured(cv::Size size, int seed)
{
    cv::RNG rng(seed);
    cv::Mat noise(size, CV_8UC3), picture;
    rng.fill(noise, cv::RNG::UNIFORM, 0, 255);
    cv::GaussianBlur(noise, picture, {0, 0}, 1.5);
    return picture;
}

// A decoded frame's three planes, packed.
std::vector<std::uint8_t> packed(const YuvPlanes& planes)
{
    std::vector<std::uint8_t> bytes;
    for (const cv::Mat& plane : planes) {
        for (int row = 0; row < plane.rows; ++row) {
            bytes.insert(bytes.end(), plane.ptr<std::uint8_t>(row),
                         plane.ptr<std::uint8_t>(row) + plane.cols);
        }
    }
    return bytes;
}

// The frames (from 0) whose packets are key frames, and the largest packet of the others.
struct Packets {
    std::vector<long long> keys;
    int largestOther = 0;
};

Packets packetsOf(const fs::path& video)
{
    Packets packets;
    const auto input = InputContainer::open(video.string());
    const int stream = input->videoStream();
    const AVRational timeBase = input->context().streams[stream]->time_base;
    AvPacket packet;
    while (input->read(*packet.get())) {
        if (packet->stream_index == stream) {
            if (packet->flags & AV_PKT_FLAG_KEY) {
                packets.keys.push_back(av_rescale_q(packet->pts, timeBase, {1, 25}));
            } else {
                packets.largestOther = std::max(packets.largestOther, packet->size);
            }
        }
        av_packet_unref(packet.get());
    }
    return packets;
}

// The frame sizes of the product's templates in both orientations, 1080 (as 36) no multiple of
// 16: the skipped frames' macroblocks are counted from the stream's own parameters.
TEST(CopiedFrames, TheEncodersSequenceParametersGiveTheFramesMacroblocks)
{
    const struct {
        FrameSize size;
        std::uint32_t macroblocks;
    } cases[] = {{{36, 64}, 3 * 4}, {{64, 36}, 4 * 3}, {{1920, 1080}, 120 * 68}};
    for (const auto& c : cases) {
        const VideoEncoder encoder(c.size, 25, {}, true);
        const AVCodecContext& context = encoder.context();
        const std::vector<NalUnit> units =
            annexBUnits({context.extradata, static_cast<std::size_t>(context.extradata_size)});
        ASSERT_FALSE(units.empty());
        const SequenceParameters sps = readSequenceParameters(units.front());
        EXPECT_EQ(sps.frameMacroblocks, c.macroblocks) << c.size.width << " x " << c.size.height;
        EXPECT_TRUE(sps.frameMacroblocksOnly);
        EXPECT_GE(sps.maxReferenceFrames, 1u);
    }
}

// Every repeat decodes to exactly the frame its picture started with, in a few bytes, and a run
// longer than a group of pictures starts a new one with its picture's key frame.
TEST(CopiedFrames, EveryRepeatIsItsPicturesFirstFrameExactly)
{
    const int group = groupFrames(25);
    const std::vector<long long> runs = {group + 10, 30, 1, 5};
    for (const FrameSize size : {FrameSize{36, 64}, FrameSize{64, 36}}) {
        SCOPED_TRACE(::testing::Message() << size.width << " x " << size.height);
        TempWorkFolder work;
        const fs::path file = work / "copies.mp4";
        {
            VideoFileWriter writer(file.string(), size, 25);
            for (std::size_t run = 0; run < runs.size(); ++run) {
                writer.write(textured({size.width, size.height}, static_cast<int>(run)));
                for (long long k = 1; k < runs[run]; ++k) {
                    writer.writeAgain();
                }
            }
            writer.finish();
        }
        std::vector<std::vector<std::uint8_t>> frames;
        decodeVideo(file.string(),
                    [&](const YuvPlanes& planes) { frames.push_back(packed(planes)); });
        ASSERT_EQ(frames.size(), static_cast<std::size_t>(group + 46));
        long long first = 0;
        for (const long long length : runs) {
            for (long long k = first + 1; k < first + length; ++k) {
                ASSERT_EQ(frames[k], frames[first]) << "frame " << k;
            }
            EXPECT_NE(frames[first], frames[first > 0 ? first - 1 : first + length]);
            first += length;
        }
        const Packets packets = packetsOf(file);
        EXPECT_EQ(packets.keys,
                  (std::vector<long long>{0, group, group + 10, group + 40, group + 41}));
        EXPECT_LE(packets.largestOther, 16);
    }
}

}  // namespace
