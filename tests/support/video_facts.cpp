// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/video_facts.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <memory>

#include <opencv2/core.hpp>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include "av/av_deleters.h"
#include "av/av_packet.h"
#include "av/input_container.h"

namespace {

// Gathers what a video file states about itself and what its frames show into one VideoFacts.
// readVideo lists the file's boxes on its own, takes the stream's parameters from FFmpeg, then
// hands the same open input to a Decoding. There run() feeds the stream's packets to the decoder,
// and receive() adds each frame's colour, time and, if wanted, picture. Reading uses up the input,
// so a Decoding is good for one run. Without a usable input, stream or decoder, the facts gathered
// so far are returned.
std::uint64_t bigEndian(const unsigned char* bytes, int count)
{
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i) {
        value = value << 8 | bytes[i];
    }
    return value;
}

// Steps from header to header without looking inside a box: 4 bytes of size, which counts the
// header too, then 4 bytes of type. After a first box of size 32, the next header is read at
// offset 32.
std::vector<std::string> topLevelBoxes(const std::filesystem::path& file)
{
    std::vector<std::string> boxes;
    std::ifstream in(file, std::ios::binary);
    in.seekg(0, std::ios::end);
    const std::uint64_t end = static_cast<std::uint64_t>(in.tellg());
    std::uint64_t at = 0;
    while (at + 8 <= end) {
        unsigned char head[16];
        in.seekg(static_cast<std::streamoff>(at));
        if (!in.read(reinterpret_cast<char*>(head), 8)) {
            break;
        }
        std::uint64_t size = bigEndian(head, 4);
        // Size 1 says that the real size follows the type as 8 bytes; size 0 says that the box
        // reaches to the end of the file.
        if (size == 1 && in.read(reinterpret_cast<char*>(head + 8), 8)) {
            size = bigEndian(head + 8, 8);
        } else if (size == 0) {
            size = end - at;
        }
        boxes.emplace_back(reinterpret_cast<const char*>(head + 4), 4);
        // A box cannot be smaller than its header. Without this stop, an 8-byte size of 0 would
        // read the same header for ever.
        if (size < 8) {
            break;
        }
        at += size;
    }
    return boxes;
}

class Decoding {
public:
    Decoding(InputContainer& input, int stream, VideoFacts& facts, bool keepPictures)
        : input_(input),
          stream_(input.context().streams[stream]),
          facts_(facts),
          keepPictures_(keepPictures)
    {
        const AVCodec* decoder = avcodec_find_decoder(stream_->codecpar->codec_id);
        if (!decoder) {
            return;
        }
        codec_.reset(avcodec_alloc_context3(decoder));
        avcodec_parameters_to_context(codec_.get(), stream_->codecpar);
        if (avcodec_open2(codec_.get(), decoder, nullptr) < 0) {
            // An empty codec_ is the sign for run() to do nothing, which leaves the frame count at
            // 0.
            codec_.reset();
        }
    }

    void run()
    {
        if (!codec_) {
            return;
        }
        AvPacket packet;
        while (input_.read(*packet.get())) {
            if (packet->stream_index == stream_->index) {
                avcodec_send_packet(codec_.get(), packet.get());
                receive();
            }
            av_packet_unref(packet.get());
        }
        // A null packet announces the end, upon which the decoder gives out the frames it still
        // holds back, for example for reordering.
        avcodec_send_packet(codec_.get(), nullptr);
        receive();
    }

private:
    void receive()
    {
        // A packet may yield no frame or several, so frames are taken until the decoder has none
        // ready.
        while (avcodec_receive_frame(codec_.get(), frame_.get()) == 0) {
            const AVFrame& f = *frame_;
            // sws_getCachedContext returns the old context when the parameters are unchanged and
            // frees it otherwise, so scaler_ must give up ownership first.
            scaler_.reset(sws_getCachedContext(
                scaler_.release(), f.width, f.height, static_cast<AVPixelFormat>(f.format), f.width,
                f.height, AV_PIX_FMT_BGR24, SWS_POINT, nullptr, nullptr, nullptr));
            // The matrix has to match the frame's colour space, or the mean colours would be off.
            // The range flag below does the same for full-range frames.
            const int* coefficients = sws_getCoefficients(
                f.colorspace == AVCOL_SPC_BT709 ? SWS_CS_ITU709 : SWS_CS_DEFAULT);
            sws_setColorspaceDetails(scaler_.get(), coefficients, f.color_range == AVCOL_RANGE_JPEG,
                                     coefficients, 1, 0, 1 << 16, 1 << 16);
            // libswscale writes whole blocks of pixels: rows of a width rounded up to 64.
            const cv::Mat padded(f.height, (f.width + 63) / 64 * 64, CV_8UC3);
            // A view without the extra columns. It shares padded's memory, so it shows what
            // sws_scale writes below.
            const cv::Mat bgr = padded.colRange(0, f.width);
            uint8_t* rows[] = {padded.data};
            const int steps[] = {static_cast<int>(padded.step[0])};
            sws_scale(scaler_.get(), f.data, f.linesize, 0, f.height, rows, steps);
            const cv::Size size(f.width, f.height);
            // Once two sizes differ this stays false, and the size remains 0 x 0 whatever follows.
            // The first frame has nothing to be compared with.
            sameSize_ = sameSize_ && (facts_.frames == 0 || size == facts_.size);
            ++facts_.frames;
            facts_.size = sameSize_ ? size : cv::Size();
            facts_.meanColours.push_back(cv::mean(bgr));
            if (keepPictures_) {
                facts_.pictures.push_back(bgr.clone());
            }
            // Timestamps count in units of the stream's time base: 512 units of 1/12800 s are 0.04
            // s, one frame at 25 per second.
            facts_.frameSeconds.push_back(f.best_effort_timestamp * av_q2d(stream_->time_base));
            av_frame_unref(frame_.get());
        }
    }

    InputContainer& input_;
    // Owned by the input's container, which must outlive this object.
    AVStream* stream_;
    VideoFacts& facts_;
    std::unique_ptr<AVCodecContext, FreeCodecContext> codec_;
    std::unique_ptr<AVFrame, FreeFrame> frame_{av_frame_alloc()};
    std::unique_ptr<SwsContext, FreeScaler> scaler_;
    bool keepPictures_ = false;
    bool sameSize_ = true;
};

}  // namespace

VideoFacts readVideo(const std::filesystem::path& file, bool keepPictures)
{
    VideoFacts facts;
    const auto input = InputContainer::open(file.string());
    if (!input) {
        return facts;
    }
    facts.boxes = topLevelBoxes(file);
    AVFormatContext& container = input->context();
    avformat_find_stream_info(&container, nullptr);
    const int stream = input->videoStream();
    if (stream < 0) {
        return facts;
    }
    const AVStream& video = *container.streams[stream];
    const AVCodecParameters& parameters = *video.codecpar;
    facts.codec = avcodec_get_name(parameters.codec_id);
    if (const char* profile = avcodec_profile_name(parameters.codec_id, parameters.profile)) {
        facts.profile = profile;
    }
    facts.level = parameters.level;
    if (const char* format = av_get_pix_fmt_name(static_cast<AVPixelFormat>(parameters.format))) {
        facts.pixelFormat = format;
    }
    facts.colourSpace = av_color_space_name(parameters.color_space);
    facts.framesPerSecond = av_q2d(video.avg_frame_rate);
    // The container's duration counts in AV_TIME_BASE units, millionths of a second; an unknown
    // one is negative and becomes 0.
    facts.seconds = container.duration > 0 ? container.duration / double(AV_TIME_BASE) : 0;
    facts.startSeconds =
        video.start_time != AV_NOPTS_VALUE ? video.start_time * av_q2d(video.time_base) : 0;
    Decoding(*input, stream, facts, keepPictures).run();
    if (facts.frames == 0) {
        facts.size = cv::Size();
    }
    return facts;
}

bool indexBeforeFrames(const VideoFacts& facts)
{
    // Compares the first box of each kind: ftyp, moov, mdat gives true, ftyp, mdat, moov false,
    // and so does a list lacking either.
    const auto moov = std::find(facts.boxes.begin(), facts.boxes.end(), "moov");
    const auto mdat = std::find(facts.boxes.begin(), facts.boxes.end(), "mdat");
    return moov != facts.boxes.end() && mdat != facts.boxes.end() && moov < mdat;
}
