// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <memory>

#include <opencv2/core.hpp>

extern "C" {
#include <libavutil/frame.h>
}

#include "av/av_deleters.h"
#include "base/frame_size.h"
#include "frames/yuv_planes.h"

struct SwsContext;

// Turns 8-bit BGR pictures into yuv420p frames of the video's size through libswscale, with
// BT.709 coefficients in limited range, as the encoder tags them. A picture of the video's size
// with an odd width or height added (4:2:0 takes only even sizes) loses its last column or row;
// a picture of any other size is scaled. The frame is reused from picture to picture. Each
// failure throws AvError.
class YuvConverter {
public:
    explicit YuvConverter(FrameSize videoSize);
    ~YuvConverter();
    YuvConverter(const YuvConverter&) = delete;
    YuvConverter& operator=(const YuvConverter&) = delete;

    // Converts picture (CV_8UC3, BGR) into the frame and returns it. The frame's buffers are
    // made its own first, as an encoder may still hold those of the picture before.
    AVFrame& convert(const cv::Mat& picture);

    // The frame converted last.
    AVFrame& frame() { return *frame_; }

    // The frame, its buffers made its own to be drawn into; it still holds the frame before.
    AVFrame& writableFrame();

private:
    FrameSize videoSize_;
    std::unique_ptr<AVFrame, FreeFrame> frame_;
    SwsContext* scaler_ = nullptr;
};

// The size of the video for frames of frameSize: each side rounded down to an even number,
// at least 2.
FrameSize evenFrameSize(FrameSize frameSize);

// Views of the planes of a yuv420p frame, which must be writable to be drawn into.
YuvPlanes planesOf(AVFrame& frame);
