// SPDX-License-Identifier: GPL-3.0-or-later

#include "video/yuv_planes.h"

#include <opencv2/imgproc.hpp>

// Views, copies, zooms and blends yuv420p pictures plane by plane, so that effects need no way
// back through BGR. planesOf() wraps a frame's own memory, and the drawing functions write
// straight into such views as long as each target plane already has the size and type of the
// result; otherwise OpenCV would allocate a new matrix and leave the frame untouched.
YuvPlanes planesOf(AVFrame& frame)
{
    YuvPlanes planes;
    for (int p = 0; p < 3; ++p) {
        const int shift = p == 0 ? 0 : 1;
        planes[p] = cv::Mat((frame.height + shift) >> shift, (frame.width + shift) >> shift,
                            CV_8UC1, frame.data[p], static_cast<std::size_t>(frame.linesize[p]));
    }
    return planes;
}

YuvPlanes copyOf(const YuvPlanes& planes)
{
    return {planes[0].clone(), planes[1].clone(), planes[2].clone()};
}

void drawZoomed(const YuvPlanes& source, double scale, YuvPlanes& target)
{
    for (int p = 0; p < 3; ++p) {
        // At scale 1 the samples are copied exactly, without the cost of a warp.
        if (scale == 1.0) {
            source[p].copyTo(target[p]);
            continue;
        }
        // The centre stays in place: in a plane 5 wide cx is 2, and at scale 2 target sample 2
        // comes from source 2, target 0 from source 1.
        const double cx = (source[p].cols - 1) / 2.0;
        const double cy = (source[p].rows - 1) / 2.0;
        // From a target sample back to the source's.
        const cv::Matx23d toSource(1 / scale, 0, cx - cx / scale, 0, 1 / scale, cy - cy / scale);
        cv::warpAffine(source[p], target[p], toSource, target[p].size(),
                       cv::INTER_CUBIC | cv::WARP_INVERSE_MAP, cv::BORDER_REPLICATE);
    }
}

void drawBlend(const YuvPlanes& a, const YuvPlanes& b, double amount, YuvPlanes& target)
{
    for (int p = 0; p < 3; ++p) {
        // An amount of 0 gives a, 1 gives b; samples of 100 and 200 at 0.25 give 125.
        cv::addWeighted(a[p], 1.0 - amount, b[p], amount, 0.0, target[p]);
    }
}
