// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <functional>
#include <memory>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "av/av_deleters.h"
#include "av/av_packet.h"
#include "base/frame_size.h"
#include "frames/frame_effects.h"

// The most frames of a group of pictures, from one key frame to the next: 10 s.
int groupFrames(int framesPerSecond);

// The encoder's threads: as many as libx264 takes by itself (one and a half per core), at most 2.
int encoderThreads();

// How a frame that repeats the frame before it is written (VideoFileWriter::writeAgain).
enum class RepeatedFrames {
    encoded,  // sent to the encoder as any other frame
    // Written without the encoder as an exact copy of the frame before (video/copied_frames),
    // the encoder then coding each frame it is sent as an IDR frame: with an H.264 encoder
    // without B-frames, else encoded.
    copied,
};

// How a crossfade's blends are coded (video/frame_coding).
enum class BlendCoding {
    // As the encoder chooses, each picture alone starting with a key frame: for pictures that
    // move, whose blends no B-frame between two still pictures predicts.
    chosen,
    // As B-frames between the picture before and the next picture's first frame, which needs
    // as many B-frames as a crossfade has blends.
    betweenPictures,
};

// The quantiser offsets (from -51 to 51; 0 for none) of the frames a crossfade codes apart.
struct CrossfadeQuantiserOffsets {
    int blend = 0;
    // The next picture's first frame alone, which the blends are predicted from and the
    // picture's repeats copy.
    int pictureAfterBlend = 0;
    // A key frame that starts a group of pictures while a picture is held, coding it afresh.
    int heldKey = 0;
    bool any() const { return blend != 0 || pictureAfterBlend != 0 || heldKey != 0; }
};

// How the video is encoded. The defaults are the product's, chosen with bench/vexilo_bench (its
// figures are in CHANGELOG.md): veryfast at CRF 20 with a lighter motion analysis (below). No
// B-frames, a lookahead of 5 frames and at most 2 frame threads bound the frames libx264 holds
// (some 11 MB each at 1080 x 1920, each thread more), so that a whole job stays under 300 MB
// however many cores the machine has.
struct EncoderSettings {
    // H.264 through libx264: High profile, constant quality.
    std::string encoder = "libx264";
    std::string preset = "veryfast";
    std::string tune = "stillimage";
    std::string crf = "20";
    int bFrames = 0;
    int lookaheadFrames = 5;
    RepeatedFrames repeats = RepeatedFrames::copied;
    // With repeats copied, each frame the encoder codes is a picture's key frame, which alone
    // codes the picture: at this CRF, coarser than crf, at which the encoder went on refining a
    // picture over its repeats.
    std::string keyFrameCrf = "23";
    int threads = encoderThreads();
    BlendCoding blendCoding = BlendCoding::chosen;
    // When any is not 0, libx264's adaptive quantisation is on, as it applies the offsets only
    // then, at no strength of its own.
    CrossfadeQuantiserOffsets crossfadeOffsets;
    // libx264's motion analysis beyond its preset (x264-params), for long runs of one
    // picture: a diamond search, whole-pixel motion only (slides do not move, and libx264 then
    // forms no half-pixel planes of its reference frames) and one reference frame. Empty for the
    // preset's own.
    std::string analysis = "me=dia:subme=0:ref=1";
    // libx264's rate control beyond its preset (x264-params, after analysis). Empty for the
    // preset's own.
    std::string rateControl;
    // When the encoder above is missing from FFmpeg's libraries: MPEG-4 Part 2 (FFmpeg's own
    // mpeg4 encoder) at this fixed quantiser.
    int fallbackQuantiser = 3;
};

// The settings for frames that change from one to the next, from those for slides, chosen with
// bench/vexilo_bench --effects (which measures each frame against the frame as drawn; its
// figures are in CHANGELOG.md). All use libx264's veryfast preset tuned for PSNR (no
// psychovisual trade-offs) and send every frame to the encoder, which codes a picture held
// still as skips; video/frame_coding says how each frame is coded:
// - zoomed frames, every one moving by fractions of a pixel: a finer CRF; B-frames, which
//   predict a zoom's motion from two pictures, placed at even steps (no adaptive placement)
//   and found by a diamond search; the motion's fractions refined in one step; and trellis
//   quantisation of the final coefficients, which makes the file smaller at a higher PSNR;
// - blended frames of pictures held still: the blends as B-frames between the picture before
//   and the next picture's first frame (as many B-frames as there are blends, none of them a
//   reference, which keeps a frame fewer in memory), with whole-pixel motion only, as nothing
//   moves, and the encoder's threads each coding a slice of every frame rather than frames of
//   their own, which would hold twice the frames that the B-frames already wait for. The
//   blends are coded finer, and the picture's first frame finer still, as the blends are
//   predicted from it and its repeats copy it. The quantiser curve compressed less (qcomp 0.8
//   for the preset's 0.6) codes pictures of much detail nearer the quantiser of plainer ones,
//   so that every frame stays within 3 dB of the video's mean PSNR.
// Blended frames of zoomed pictures are coded as zoomed frames, the blends left to the encoder
// and no finer than the rest.
EncoderSettings forZoomedFrames(EncoderSettings slides);
EncoderSettings forBlendedFrames(EncoderSettings slides);

// The settings above that frames with effects take: slides itself without any.
EncoderSettings forEffects(const EncoderSettings& slides, const FrameEffects& effects);

// The fallback's encoder: FFmpeg's own MPEG-4 Part 2 encoder, present in every build.
inline const std::string kFallbackEncoder = "mpeg4";

// The MPEG-4 Part 2 profile and level (avcodec's numbers) for frames of a size at a frame rate:
// the lowest Simple Profile level that holds them, else Main Profile level 4 (up to 1920 x 1088),
// which also holds larger frames than any level allows, for want of a better one.
struct Mpeg4Level {
    int profile = 0;
    int level = 0;
    bool operator==(const Mpeg4Level&) const = default;
};
Mpeg4Level mpeg4LevelFor(FrameSize size, int framesPerSecond);

// An opened libavcodec video encoder for yuv420p frames of one size at a constant frame rate,
// in closed groups of pictures of at most groupFrames, tagged BT.709. Its time base is one frame.
// Each failure throws AvError.
class VideoEncoder {
public:
    // Opens settings.encoder with its preset, tune and CRF in High profile; when no encoder of
    // that name is there, falls back to FFmpeg's mpeg4 encoder, which runs at the fixed
    // quantiser in the profile and level mpeg4LevelFor gives.
    VideoEncoder(FrameSize size, int framesPerSecond, const EncoderSettings& settings,
                 bool globalHeader);

    const AVCodecContext& context() const { return *context_; }
    std::string name() const;
    bool fellBack() const { return fellBack_; }

    // Sends frame (its pts in frames) to the encoder, or the end when frame is null, and hands
    // each packet that comes out to take, with its duration of one frame.
    void encode(AVFrame* frame, const std::function<void(AVPacket&)>& take);

private:
    std::unique_ptr<AVCodecContext, FreeCodecContext> context_;
    const AVCodec* codec_ = nullptr;
    AvPacket packet_;
    bool fellBack_ = false;
};
