// SPDX-License-Identifier: GPL-3.0-or-later

#include "video/yuv_converter.h"

#include <algorithm>
#include <new>

extern "C" {
#include <libswscale/swscale.h>
}

#include "av/av_error.h"

// Converts BGR pictures into one reused yuv420p frame and gives access to its planes. The
// constructor allocates the frame and tags its colours; convert() keeps a libswscale context that
// fits the picture's size, makes the frame's buffers writable and scales into them. Callers that
// draw by themselves take writableFrame() and its planes instead, so both ways end in the same
// frame, and each new picture replaces the one before.
FrameSize evenFrameSize(FrameSize frameSize)
{
    // Clearing the lowest bit rounds down: 1081 becomes 1080. A side of 1 would become 0, hence
    // the minimum of 2.
    return {std::max(2, frameSize.width & ~1), std::max(2, frameSize.height & ~1)};
}

YuvConverter::YuvConverter(FrameSize videoSize) : videoSize_(videoSize), frame_(av_frame_alloc())
{
    keepLibraryLogForChecks();
    if (!frame_) {
        throw std::bad_alloc();
    }
    // The format and size must be set before av_frame_get_buffer, which works out the planes from
    // them.
    frame_->format = AV_PIX_FMT_YUV420P;
    frame_->width = videoSize.width;
    frame_->height = videoSize.height;
    frame_->color_primaries = AVCOL_PRI_BT709;
    frame_->color_trc = AVCOL_TRC_BT709;
    frame_->colorspace = AVCOL_SPC_BT709;
    frame_->color_range = AVCOL_RANGE_MPEG;
    checkAv(av_frame_get_buffer(frame_.get(), 0), "cannot make a frame");
}

YuvConverter::~YuvConverter()
{
    // A converter that never converted a picture has a null context, which sws_freeContext
    // accepts.
    sws_freeContext(scaler_);
}

AVFrame& YuvConverter::convert(const cv::Mat& picture)
{
    CV_Assert(picture.type() == CV_8UC3);
    // The picture's own size, or the video's when only an odd column or row is in excess.
    FrameSize source{picture.cols, picture.rows};
    // A picture of 1081 x 1921 for a video of 1080 x 1920 is read as 1080 x 1920. The row step
    // stays the picture's own, so the last column is skipped rather than shifting the rows, and
    // nothing is scaled.
    if (evenFrameSize(source) == videoSize_) {
        source = videoSize_;
    }
    // The context is kept while the sizes stay the same; for others the old one is freed and a new
    // one returned, so the result must replace scaler_.
    scaler_ = sws_getCachedContext(scaler_, source.width, source.height, AV_PIX_FMT_BGR24,
                                   videoSize_.width, videoSize_.height, AV_PIX_FMT_YUV420P,
                                   SWS_BICUBIC | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    if (!scaler_) {
        throwAvError("cannot convert pictures of " + std::to_string(source.width) + " x " +
                     std::to_string(source.height) + " to frames");
    }
    // From full-range RGB to limited-range BT.709 YUV.
    sws_setColorspaceDetails(scaler_, sws_getCoefficients(SWS_CS_DEFAULT), 1,
                             sws_getCoefficients(SWS_CS_ITU709), 0, 0, 1 << 16, 1 << 16);
    // This may give the frame new buffers, so it must come before its data pointers are read
    // below.
    writableFrame();
    const uint8_t* const rows[] = {picture.data};
    const int steps[] = {static_cast<int>(picture.step[0])};
    checkAv(sws_scale(scaler_, rows, steps, 0, source.height, frame_->data, frame_->linesize),
            "cannot convert a picture to a frame");
    return *frame_;
}

AVFrame& YuvConverter::writableFrame()
{
    checkAv(av_frame_make_writable(frame_.get()), "cannot make a frame");
    return *frame_;
}

YuvPlanes planesOf(AVFrame& frame)
{
    YuvPlanes planes;
    for (int p = 0; p < 3; ++p) {
        // U and V have half the size, rounded up: a side of 5 gives (5 + 1) >> 1 = 3 samples.
        const int shift = p == 0 ? 0 : 1;
        planes[p] = cv::Mat((frame.height + shift) >> shift, (frame.width + shift) >> shift,
                            CV_8UC1, frame.data[p], static_cast<std::size_t>(frame.linesize[p]));
    }
    return planes;
}
