// SPDX-License-Identifier: GPL-3.0-or-later

#include "video/video_encoder.h"

#include <algorithm>
#include <new>
#include <thread>

extern "C" {
#include <libavutil/opt.h>
}

#include "av/av_error.h"
#include "frames/effect_timeline.h"

namespace {

// The levels of MPEG-4 Part 2 (ISO/IEC 14496-2, annex N) by their largest frame and rate in
// macroblocks of 16 x 16.
struct LevelLimit {
    Mpeg4Level level;
    long long macroblocks;
    long long macroblocksPerSecond;
};
// Ordered from the lowest limits up, because mpeg4LevelFor takes the first row that fits.
constexpr LevelLimit kMpeg4Levels[] = {
    {{FF_PROFILE_MPEG4_SIMPLE, 1}, 99, 1485},      // 176 x 144
    {{FF_PROFILE_MPEG4_SIMPLE, 2}, 396, 5940},     // 352 x 288 at 15 fps
    {{FF_PROFILE_MPEG4_SIMPLE, 3}, 396, 11880},    // 352 x 288 at 30 fps
    {{FF_PROFILE_MPEG4_SIMPLE, 4}, 1200, 36000},   // level 4a: 640 x 480
    {{FF_PROFILE_MPEG4_SIMPLE, 5}, 1620, 40500},   // 720 x 576
    {{FF_PROFILE_MPEG4_SIMPLE, 6}, 3600, 108000},  // 1280 x 720
    {{FF_PROFILE_MPEG4_MAIN, 4}, 8160, 489600},    // 1920 x 1088
};

void setOption(AVDictionary*& options, const char* key, const std::string& value)
{
    av_dict_set(&options, key, value.c_str(), 0);
}

}  // namespace

// The longest distance between key frames, as a number of frames: 30 frames per second give 300.
int groupFrames(int framesPerSecond)
{
    constexpr int kGroupSeconds = 10;
    return kGroupSeconds * framesPerSecond;
}

int encoderThreads()
{
    constexpr int kMost = 2;
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    // One core gives 3 / 2 = 1 thread, two or more reach the limit of 2. hardware_concurrency may
    // return 0 when it cannot tell, which the lower bound turns into 1.
    return std::clamp(cores * 3 / 2, 1, kMost);
}

// Works on its own copy of slides, so what is not set here, such as the encoder, the threads and
// the fallback quantiser, carries over unchanged.
EncoderSettings forZoomedFrames(EncoderSettings slides)
{
    slides.preset = "veryfast";
    slides.tune = "psnr";
    slides.crf = "18";
    slides.repeats = RepeatedFrames::encoded;
    slides.bFrames = 3;
    slides.analysis = "me=dia:subme=1:b-adapt=0:trellis=1";
    return slides;
}

EncoderSettings forBlendedFrames(EncoderSettings slides)
{
    slides.preset = "veryfast";
    slides.tune = "psnr";
    // As many B-frames as a crossfade has blends, since frameCodings refuses betweenPictures with
    // fewer.
    slides.bFrames = kCrossfadeFrames;
    slides.repeats = RepeatedFrames::encoded;
    // b-pyramid=none keeps B-frames from serving as references, so each blend is predicted from
    // the pictures on either side and not from another blend.
    slides.analysis = "me=dia:subme=0:ref=1:b-adapt=0:b-pyramid=none:sliced-threads=1";
    slides.rateControl = "qcomp=0.8";
    slides.blendCoding = BlendCoding::betweenPictures;
    // Negative offsets lower the quantiser and so code finer; the picture after the blends gets
    // the most, as its repeats copy it.
    slides.crossfadeOffsets = {.blend = -3, .pictureAfterBlend = -7, .heldKey = -2};
    return slides;
}

// Zoom takes precedence: with both zoom and crossfade the zoomed settings are used, and the
// blended ones are not mixed in.
EncoderSettings forEffects(const EncoderSettings& slides, const FrameEffects& effects)
{
    if (effects.zoom) {
        return forZoomedFrames(slides);
    }
    return effects.crossfade ? forBlendedFrames(slides) : slides;
}

Mpeg4Level mpeg4LevelFor(FrameSize size, int framesPerSecond)
{
    // Sizes are rounded up to whole macroblocks: 1920 x 1080 gives 120 * 68 = 8160.
    const long long macroblocks =
        static_cast<long long>((size.width + 15) / 16) * ((size.height + 15) / 16);
    // Both limits must hold. 640 x 480 has 1200 macroblocks: at 30 frames per second that is
    // 36000, which just fits Simple level 4, while at 60 it is 72000, which moves it on to Simple
    // level 6.
    for (const LevelLimit& limit : kMpeg4Levels) {
        if (macroblocks <= limit.macroblocks &&
            macroblocks * framesPerSecond <= limit.macroblocksPerSecond) {
            return limit.level;
        }
    }
    // A video beyond every row still gets the highest level as its label rather than an error.
    return std::end(kMpeg4Levels)[-1].level;
}

// Picks the encoder, fills in its context and opens it. Everything must be set before
// avcodec_open2, which reads the context and the options once. The set-up has two branches, a
// fixed quantiser for the fallback encoder and x264's options for the other.
VideoEncoder::VideoEncoder(FrameSize size, int framesPerSecond, const EncoderSettings& settings,
                           bool globalHeader)
{
    keepLibraryLogForChecks();
    forgetLoggedErrors();
    const AVCodec* codec = avcodec_find_encoder_by_name(settings.encoder.c_str());
    if (!codec) {
        fellBack_ = true;
        codec = avcodec_find_encoder_by_name(kFallbackEncoder.c_str());
        if (!codec) {
            throwAvError("FFmpeg's libraries have neither the encoder " + settings.encoder +
                         " nor " + kFallbackEncoder);
        }
    }
    // Compares names rather than using fellBack_, so settings that ask for the fallback encoder
    // outright take this branch too.
    const bool fixedQuantiser = codec->name == kFallbackEncoder;
    codec_ = codec;
    context_.reset(avcodec_alloc_context3(codec));
    if (!context_) {
        throw std::bad_alloc();
    }
    AVCodecContext& c = *context_;
    c.width = size.width;
    c.height = size.height;
    c.pix_fmt = AV_PIX_FMT_YUV420P;
    // One tick is one frame, so timestamps given to encode() are frame numbers.
    c.time_base = {1, framesPerSecond};
    c.framerate = {framesPerSecond, 1};
    c.gop_size = groupFrames(framesPerSecond);
    if (globalHeader) {
        c.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    // These only label the stream and convert nothing: the frames must already hold BT.709 colours
    // in limited range.
    c.color_primaries = AVCOL_PRI_BT709;
    c.color_trc = AVCOL_TRC_BT709;
    c.colorspace = AVCOL_SPC_BT709;
    c.color_range = AVCOL_RANGE_MPEG;
    c.thread_count = settings.threads;

    AVDictionary* options = nullptr;
    if (fixedQuantiser) {
        const Mpeg4Level level = mpeg4LevelFor(size, framesPerSecond);
        c.profile = level.profile;
        c.level = level.level;
        c.max_b_frames = 0;  // so every group is closed (mpeg4 refuses the flag)
        // Constant quality, which encode() repeats on each frame. FF_QP2LAMBDA turns a quantiser
        // into libavcodec's lambda scale, on which global_quality is given.
        c.flags |= AV_CODEC_FLAG_QSCALE;
        c.global_quality = FF_QP2LAMBDA * settings.fallbackQuantiser;
    } else {
        c.flags |= AV_CODEC_FLAG_CLOSED_GOP;
        setOption(options, "preset", settings.preset);
        setOption(options, "tune", settings.tune);
        // Copied repeats without B-frames leave only key frames to encode, which have a quality
        // setting of their own.
        const bool keyFramesOnly =
            settings.repeats == RepeatedFrames::copied && settings.bFrames == 0;
        setOption(options, "crf", keyFramesOnly ? settings.keyFrameCrf : settings.crf);
        if (keyFramesOnly) {
            // Makes a frame forced to be a key frame an IDR frame, and not just an I-frame.
            setOption(options, "forced-idr", "1");
        }
        setOption(options, "profile", "high");
        setOption(options, "rc-lookahead", std::to_string(settings.lookaheadFrames));
        std::string params = settings.analysis;
        if (!settings.rateControl.empty()) {
            // x264 separates its parameters by colons, so one is added only when analysis has put
            // something before it.
            params += (params.empty() ? "" : ":") + settings.rateControl;
        }
        if (!params.empty()) {
            setOption(options, "x264-params", params);
        }
        c.max_b_frames = settings.bFrames;
        if (settings.crossfadeOffsets.any()) {
            // libx264 applies regions of interest only with adaptive quantisation on; at no
            // strength it adds no offsets of its own, which would cost PSNR.
            setOption(options, "aq-mode", "1");
            setOption(options, "aq-strength", "0");
        }
    }
    const int opened = avcodec_open2(&c, codec, &options);
    // avcodec_open2 leaves in the dictionary the options it did not recognise. The first one's
    // name is copied, as freeing the dictionary frees the entry too.
    const AVDictionaryEntry* ignored = av_dict_get(options, "", nullptr, AV_DICT_IGNORE_SUFFIX);
    const std::string ignoredName = ignored ? ignored->key : "";
    av_dict_free(&options);
    // Checked only after the dictionary is freed, so that a throw does not leak it; a failure to
    // open is reported ahead of an unknown option.
    checkAv(opened, "cannot open the encoder " + name());
    if (!ignoredName.empty()) {
        throw AvError("the encoder " + name() + " takes no option " + ignoredName);
    }
}

std::string VideoEncoder::name() const
{
    return codec_->name;
}

// Sends one frame and hands on every packet that is ready, which may be none or several, as the
// encoder holds frames back for lookahead and B-frames. A null frame flushes it: the rest comes
// out until AVERROR_EOF, and no frame can be sent after that.
void VideoEncoder::encode(AVFrame* frame, const std::function<void(AVPacket&)>& take)
{
    if (frame && (context_->flags & AV_CODEC_FLAG_QSCALE)) {
        // In this mode the quantiser is taken from the frame itself, so the context's value has to
        // be copied to each one.
        frame->quality = context_->global_quality;
    }
    checkAv(avcodec_send_frame(context_.get(), frame), "cannot encode a frame");
    // Emptying the encoder each time is also what lets the next avcodec_send_frame accept its
    // frame.
    for (;;) {
        const int received = avcodec_receive_packet(context_.get(), packet_.get());
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) {
            return;
        }
        checkAv(received, "cannot encode a frame");
        if (packet_->duration == 0) {
            // One tick of the time base, so one frame; without it the packet would carry no length
            // for the container.
            packet_->duration = 1;
        }
        // The packet is lent for this call only: take must move or reference its data to keep it,
        // as it is released right after.
        take(*packet_.get());
        av_packet_unref(packet_.get());
    }
}
