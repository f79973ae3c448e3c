// SPDX-License-Identifier: GPL-3.0-or-later

#include "video/words_layer.h"

#include <stdexcept>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "base/file_helpers.h"
#include "video/yuv_converter.h"

namespace {

// The smallest rectangle of even corners around what alpha shows.
cv::Rect evenAreaShown(const cv::Mat& alpha)
{
    // The bounding box of all samples that are not 0, so even the faintest alpha counts; it is
    // empty when all are 0.
    const cv::Rect shown = cv::boundingRect(alpha);
    // Left and top round down, right and bottom round up, so that the area covers whole 2 x 2
    // blocks, one U and one V sample each. A box from x 3 of width 4 gives left 2 and right 8, or
    // right 6 in a layer 7 wide.
    const int left = shown.x & ~1;
    const int top = shown.y & ~1;
    const int right = std::min(alpha.cols & ~1, (shown.x + shown.width + 1) & ~1);
    const int bottom = std::min(alpha.rows & ~1, (shown.y + shown.height + 1) & ~1);
    // Words only in the odd last column leave nothing: at x 6 of a width of 7, left and right are
    // both 6.
    return right > left && bottom > top ? cv::Rect(left, top, right - left, bottom - top)
                                        : cv::Rect();
}

}  // namespace

YuvOverlay readWordsLayer(const std::string& path)
{
    std::vector<unsigned char> bytes;
    const cv::Mat layer =
        readWholeFile(path, bytes) ? cv::imdecode(bytes, cv::IMREAD_UNCHANGED) : cv::Mat();
    // A file that cannot be read and one that does not decode both arrive here as an empty matrix.
    if (layer.empty() || layer.type() != CV_8UC4) {
        throw std::runtime_error("cannot read the words layer " + path);
    }
    cv::Mat alpha;
    cv::extractChannel(layer, alpha, 3);
    YuvOverlay overlay;
    overlay.area = evenAreaShown(alpha);
    if (overlay.area.empty()) {
        return overlay;
    }
    cv::Mat colours;
    cv::cvtColor(layer(overlay.area), colours, cv::COLOR_BGRA2BGR);
    YuvConverter converter(FrameSize{overlay.area.width, overlay.area.height});
    // The planes are views of the converter's frame, which goes when this function returns, so the
    // overlay takes copies.
    overlay.planes = copyOf(planesOf(converter.convert(colours)));
    overlay.alpha[0] = alpha(overlay.area).clone();
    // The area's sides are even, so halving them is exact and INTER_AREA averages each 2 x 2
    // block.
    for (int p = 1; p < 3; ++p) {
        cv::resize(overlay.alpha[0], overlay.alpha[p],
                   cv::Size(overlay.area.width / 2, overlay.area.height / 2), 0, 0, cv::INTER_AREA);
    }
    return overlay;
}
