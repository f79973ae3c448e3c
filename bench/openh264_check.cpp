// SPDX-License-Identifier: GPL-3.0-or-later

// Decodes the video stream of each MP4 file given with Cisco's OpenH264 decoder, a second decoder
// beside FFmpeg's, and compares every frame the two decode, bit for bit. The product does not
// use OpenH264: this only checks that the H.264 the job writes, partly by hand (skipped frames,
// a second picture parameter set), is read alike by decoders of separate origin.
//
//   build/bench/vexilo_openh264_check VIDEO...
//
// Prints for each video the frames each decoder gave, how many differ, and the decoding states
// OpenH264 reported; exits 1 when any frame is missing or differs, or OpenH264 reports an error.

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include <wels/codec_api.h>

extern "C" {
#include <libavcodec/bsf.h>
}

#include "av/av_error.h"
#include "av/av_packet.h"
#include "av/input_container.h"
#include "measure/decoded_video.h"

namespace {

// FNV-1a over the rows of a plane, without the padding of its stride.
void hashRows(std::uint64_t& hash, const unsigned char* data, int stride, int width, int height)
{
    for (int row = 0; row < height; ++row) {
        for (int x = 0; x < width; ++x) {
            hash = (hash ^ data[static_cast<std::ptrdiff_t>(row) * stride + x]) * 1099511628211ULL;
        }
    }
}

constexpr std::uint64_t kFnvStart = 14695981039346656037ULL;

std::vector<std::uint64_t> ffmpegFrames(const std::string& path)
{
    std::vector<std::uint64_t> hashes;
    decodeVideo(path, [&](const YuvPlanes& planes) {
        std::uint64_t hash = kFnvStart;
        for (const cv::Mat& plane : planes) {
            hashRows(hash, plane.data, static_cast<int>(plane.step), plane.cols, plane.rows);
        }
        hashes.push_back(hash);
    });
    return hashes;
}

struct OpenH264Result {
    std::vector<std::uint64_t> hashes;
    int errors = 0;  // calls that returned a state other than dsErrorFree
    int firstErrorState = 0;
};

void take(const SBufferInfo& info, unsigned char* const planes[3], OpenH264Result& result)
{
    if (info.iBufferStatus != 1) {
        return;
    }
    const SSysMEMBuffer& buffer = info.UsrData.sSystemBuffer;
    std::uint64_t hash = kFnvStart;
    hashRows(hash, planes[0], buffer.iStride[0], buffer.iWidth, buffer.iHeight);
    hashRows(hash, planes[1], buffer.iStride[1], buffer.iWidth / 2, buffer.iHeight / 2);
    hashRows(hash, planes[2], buffer.iStride[1], buffer.iWidth / 2, buffer.iHeight / 2);
    result.hashes.push_back(hash);
}

void note(DECODING_STATE state, OpenH264Result& result)
{
    if (state != dsErrorFree) {
        if (result.errors++ == 0) {
            result.firstErrorState = state;
        }
    }
}

OpenH264Result openH264Frames(const std::string& path)
{
    const auto input = InputContainer::open(path);
    if (!input || input->videoStream() < 0) {
        throw std::runtime_error("cannot open the video stream of " + path);
    }
    const int stream = input->videoStream();
    // The MP4 samples' length-prefixed NAL units as an annex B stream, the parameter sets of the
    // sample entry before each IDR frame.
    AVBSFContext* annexB = nullptr;
    checkAv(av_bsf_alloc(av_bsf_get_by_name("h264_mp4toannexb"), &annexB), "cannot set up annex B");
    std::unique_ptr<AVBSFContext, void (*)(AVBSFContext*)> annexBOwner(
        annexB, [](AVBSFContext* context) { av_bsf_free(&context); });
    checkAv(avcodec_parameters_copy(annexB->par_in, input->context().streams[stream]->codecpar),
            "cannot set up annex B");
    checkAv(av_bsf_init(annexB), "cannot set up annex B");

    ISVCDecoder* decoder = nullptr;
    if (WelsCreateDecoder(&decoder) != 0 || !decoder) {
        throw std::runtime_error("cannot make an OpenH264 decoder");
    }
    std::unique_ptr<ISVCDecoder, void (*)(ISVCDecoder*)> decoderOwner(decoder, WelsDestroyDecoder);
    SDecodingParam parameters{};
    parameters.eEcActiveIdc = ERROR_CON_DISABLE;
    parameters.sVideoProperty.eVideoBsType = VIDEO_BITSTREAM_AVC;
    if (decoder->Initialize(&parameters) != 0) {
        throw std::runtime_error("cannot start the OpenH264 decoder");
    }

    OpenH264Result result;
    const auto decode = [&](AVPacket& packet) {
        unsigned char* planes[3] = {};
        SBufferInfo info{};
        note(decoder->DecodeFrameNoDelay(packet.data, packet.size, planes, &info), result);
        take(info, planes, result);
    };
    AvPacket packet;
    while (input->read(*packet.get())) {
        if (packet->stream_index == stream) {
            checkAv(av_bsf_send_packet(annexB, packet.get()), "cannot make annex B");
            while (av_bsf_receive_packet(annexB, packet.get()) == 0) {
                decode(*packet.get());
                av_packet_unref(packet.get());
            }
        }
        av_packet_unref(packet.get());
    }
    int left = 0;
    decoder->GetOption(DECODER_OPTION_NUM_OF_FRAMES_REMAINING_IN_BUFFER, &left);
    for (; left > 0; --left) {
        unsigned char* planes[3] = {};
        SBufferInfo info{};
        note(decoder->FlushFrame(planes, &info), result);
        take(info, planes, result);
    }
    return result;
}

}  // namespace

int main(int argc, char** argv)
{
    bool allAlike = true;
    for (int k = 1; k < argc; ++k) {
        const std::string path = argv[k];
        try {
            const std::vector<std::uint64_t> ffmpeg = ffmpegFrames(path);
            const OpenH264Result openh264 = openH264Frames(path);
            std::size_t differing = 0;
            for (std::size_t n = 0; n < std::min(ffmpeg.size(), openh264.hashes.size()); ++n) {
                differing += ffmpeg[n] != openh264.hashes[n] ? 1 : 0;
            }
            std::printf("%s: FFmpeg %zu frames, OpenH264 %zu frames, %zu differ, %d errors",
                        path.c_str(), ffmpeg.size(), openh264.hashes.size(), differing,
                        openh264.errors);
            if (openh264.errors > 0) {
                std::printf(" (first state 0x%x)", openh264.firstErrorState);
            }
            std::printf("\n");
            allAlike = allAlike && differing == 0 && openh264.errors == 0 &&
                       ffmpeg.size() == openh264.hashes.size();
        } catch (const std::exception& failure) {
            std::fprintf(stderr, "%s: %s\n", path.c_str(), failure.what());
            allAlike = false;
        }
    }
    return allAlike ? 0 : 1;
}
