// SPDX-License-Identifier: GPL-3.0-or-later

#include "frames/yuv_planes.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <opencv2/core/utility.hpp>

namespace {

constexpr int kTaps = 4;
constexpr int kWeightBits = 12;   // the weights' fixed point
constexpr int kFractionBits = 4;  // the rows' pass keeps this much of its fraction

// The bicubic taps (Keys' kernel, a = -0.5) that sample a line of `size` samples at
// c + (x - c) / scale for each x, c the line's centre: the samples they read, the edges
// repeated, and their weights in fixed point, summing to exactly 1 << kWeightBits.
struct Taps {
    std::vector<int> index;   // kTaps per x
    std::vector<int> weight;  // kTaps per x
};

// Keys' cubic convolution kernel with a = -0.5: the weight of a sample at distance d from the
// point sampled. It is 1 at 0 and 0 at every other whole distance, so whole positions give the
// samples themselves, and it reaches two samples each way (four taps); with a = -0.5 it follows
// a smooth picture to third order, sharper than a B-spline and without its blur.
double keys(double d)
{
    d = std::abs(d);
    if (d < 1) {
        return (1.5 * d - 2.5) * d * d + 1;
    }
    if (d < 2) {
        return ((-0.5 * d + 2.5) * d - 4) * d + 2;
    }
    return 0;
}

Taps tapsFor(int size, double scale)
{
    Taps taps;
    taps.index.reserve(static_cast<std::size_t>(size) * kTaps);
    taps.weight.reserve(static_cast<std::size_t>(size) * kTaps);
    const double centre = (size - 1) / 2.0;
    for (int x = 0; x < size; ++x) {
        const double at = centre + (x - centre) / scale;
        const int first = static_cast<int>(std::floor(at)) - 1;
        int sum = 0;
        for (int k = 0; k < kTaps; ++k) {
            const int w =
                static_cast<int>(std::lround(keys(at - (first + k)) * (1 << kWeightBits)));
            taps.index.push_back(std::clamp(first + k, 0, size - 1));
            taps.weight.push_back(w);
            sum += w;
        }
        taps.weight[taps.weight.size() - 3] +=
            (1 << kWeightBits) - sum;  // rounding to the nearest tap
    }
    return taps;
}

// One plane scaled about its centre: across each row first, into rowPass (samples with
// kFractionBits of fraction kept), then down each column. Rows are shared among OpenCV's threads.
void zoomPlane(const cv::Mat& source, double scale, cv::Mat& rowPass, cv::Mat& target)
{
    const Taps across = tapsFor(source.cols, scale);
    const Taps down = tapsFor(source.rows, scale);
    rowPass.create(source.rows, source.cols, CV_16SC1);
    constexpr int shiftAcross = kWeightBits - kFractionBits;
    cv::parallel_for_(cv::Range(0, source.rows), [&](const cv::Range& rows) {
        for (int y = rows.start; y < rows.end; ++y) {
            const unsigned char* in = source.ptr<unsigned char>(y);
            short* out = rowPass.ptr<short>(y);
            for (int x = 0; x < source.cols; ++x) {
                const int* index = &across.index[static_cast<std::size_t>(x) * kTaps];
                const int* weight = &across.weight[static_cast<std::size_t>(x) * kTaps];
                const int sum = in[index[0]] * weight[0] + in[index[1]] * weight[1] +
                                in[index[2]] * weight[2] + in[index[3]] * weight[3];
                out[x] = static_cast<short>((sum + (1 << (shiftAcross - 1))) >> shiftAcross);
            }
        }
    });
    constexpr int shiftDown = kWeightBits + kFractionBits;
    cv::parallel_for_(cv::Range(0, target.rows), [&](const cv::Range& rows) {
        std::vector<int> sums(static_cast<std::size_t>(target.cols));
        for (int y = rows.start; y < rows.end; ++y) {
            const int* index = &down.index[static_cast<std::size_t>(y) * kTaps];
            const int* weight = &down.weight[static_cast<std::size_t>(y) * kTaps];
            std::fill(sums.begin(), sums.end(), 1 << (shiftDown - 1));
            for (int k = 0; k < kTaps; ++k) {
                const short* in = rowPass.ptr<short>(index[k]);
                const int w = weight[k];
                for (int x = 0; x < target.cols; ++x) {
                    sums[static_cast<std::size_t>(x)] += in[x] * w;
                }
            }
            unsigned char* out = target.ptr<unsigned char>(y);
            for (int x = 0; x < target.cols; ++x) {
                out[x] = cv::saturate_cast<unsigned char>(sums[static_cast<std::size_t>(x)] >>
                                                          shiftDown);
            }
        }
    });
}

}  // namespace

YuvPlanes newPlanes(FrameSize size)
{
    return {cv::Mat(size.height, size.width, CV_8UC1),
            cv::Mat(size.height / 2, size.width / 2, CV_8UC1),
            cv::Mat(size.height / 2, size.width / 2, CV_8UC1)};
}

YuvPlanes copyOf(const YuvPlanes& planes)
{
    return {planes[0].clone(), planes[1].clone(), planes[2].clone()};
}

void drawZoomed(const YuvPlanes& source, double scale, YuvPlanes& target)
{
    // The rows' pass of each plane, kept from frame to frame rather than taken afresh from the
    // system every frame.
    thread_local std::array<cv::Mat, 3> rowPasses;
    for (int p = 0; p < 3; ++p) {
        if (scale == 1.0) {
            source[p].copyTo(target[p]);
        } else {
            zoomPlane(source[p], scale, rowPasses[p], target[p]);
        }
    }
}

void drawBlend(const YuvPlanes& a, const YuvPlanes& b, double amount, YuvPlanes& target)
{
    for (int p = 0; p < 3; ++p) {
        cv::addWeighted(a[p], 1.0 - amount, b[p], amount, 0.0, target[p]);
    }
}

double psnr(const YuvPlanes& a, const YuvPlanes& b)
{
    double squares = 0;
    double samples = 0;
    for (int p = 0; p < 3; ++p) {
        const double norm = cv::norm(a[p], b[p], cv::NORM_L2);
        squares += norm * norm;
        samples += static_cast<double>(a[p].total());
    }
    if (squares == 0) {
        return kIdenticalPsnr;
    }
    return std::min(kIdenticalPsnr, 10 * std::log10(255.0 * 255.0 * samples / squares));
}
