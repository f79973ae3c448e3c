// SPDX-License-Identifier: GPL-3.0-or-later

#include "frames/yuv_planes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include <opencv2/core/hal/intrin.hpp>
#include <opencv2/core/utility.hpp>

namespace {

constexpr int kTaps = 4;
constexpr int kWeightBits = 12;   // the weights' fixed point
constexpr int kFractionBits = 4;  // the rows' pass keeps this much of its fraction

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

// The bicubic taps that sample a line of `size` samples at c + (x - c) / scale for each x, c the
// line's centre: the first of the four samples each reads, and their weights in fixed point,
// summing to exactly 1 << kWeightBits. With a scale of 1 or more the first sample is never more
// than one before the line's start, nor the last more than one after its end: those read the
// edge's sample (kEdgeSamples).
struct Taps {
    std::vector<int> first;     // one per x
    std::vector<short> weight;  // kTaps per x
};
constexpr int kEdgeSamples = 1;

Taps tapsFor(int size, double scale)
{
    Taps taps;
    taps.first.reserve(static_cast<std::size_t>(size));
    taps.weight.reserve(static_cast<std::size_t>(size) * kTaps);
    const double centre = (size - 1) / 2.0;
    for (int x = 0; x < size; ++x) {
        const double at = centre + (x - centre) / scale;
        const int first = static_cast<int>(std::floor(at)) - 1;
        taps.first.push_back(first);
        int sum = 0;
        for (int k = 0; k < kTaps; ++k) {
            const int w =
                static_cast<int>(std::lround(keys(at - (first + k)) * (1 << kWeightBits)));
            taps.weight.push_back(static_cast<short>(w));
            sum += w;
        }
        taps.weight[taps.weight.size() - 3] = static_cast<short>(
            taps.weight[taps.weight.size() - 3] + (1 << kWeightBits) - sum);  // to the nearest tap
    }
    return taps;
}

// sum / 2^shift rounded to the nearest, halves up, as v_rshr_pack rounds: the vector loops' and
// their leftover columns' sums round alike.
constexpr int roundedShift(int sum, int shift)
{
    return (sum + (1 << (shift - 1))) >> shift;
}

// The samples that 8 x's in a row read, widened to 16 bits: lanes[0] holds the first x's four
// and then the second's, lanes[1] those of the third and fourth, and so on. Each x's four
// samples are one 32-bit load from line; the vector's bytes keep the order they have in memory
// (copying them into a 16-byte array and loading that takes twice as long).
void loadTaps(const unsigned char* line, const int* first, cv::v_int16x8 (&lanes)[4])
{
    unsigned words[8];
    for (int i = 0; i < 8; ++i) {
        std::memcpy(&words[i], line + first[i], sizeof(unsigned));
    }
    for (int half = 0; half < 2; ++half) {
        const cv::v_uint8x16 bytes = cv::v_reinterpret_as_u8(cv::v_uint32x4(
            words[4 * half], words[4 * half + 1], words[4 * half + 2], words[4 * half + 3]));
        cv::v_uint16x8 low, high;
        cv::v_expand(bytes, low, high);
        lanes[2 * half] = cv::v_reinterpret_as_s16(low);
        lanes[2 * half + 1] = cv::v_reinterpret_as_s16(high);
    }
}

// The weighted sums of four x's, from their samples in two vectors as loadTaps lays them out
// and their weights in the same order: a 16-bit multiply-add gives each x's sum in two halves,
// which two interleavings bring into line.
cv::v_int32x4 tapSums(const cv::v_int16x8& twoTaps, const cv::v_int16x8& nextTwo,
                      const short* weights)
{
    const cv::v_int32x4 a = cv::v_dotprod(twoTaps, cv::v_load(weights));
    const cv::v_int32x4 b = cv::v_dotprod(nextTwo, cv::v_load(weights + 8));
    cv::v_int32x4 ab0, ab1, even, odd;
    cv::v_zip(a, b, ab0, ab1);
    cv::v_zip(ab0, ab1, even, odd);
    return even + odd;
}

// One row scaled across into out (samples with kFractionBits of fraction kept). line is the row
// with its edge samples repeated kEdgeSamples times before it and kEdgeSamples + 4 times after
// it, as the last x's 4-byte load may reach past the samples it weighs.
void zoomRow(const unsigned char* line, const Taps& across, short* out)
{
    constexpr int shift = kWeightBits - kFractionBits;
    const int cols = static_cast<int>(across.first.size());
    const int* first = across.first.data();
    const short* weight = across.weight.data();
    int x = 0;
    for (; x + 8 <= cols; x += 8) {
        cv::v_int16x8 lanes[4];
        loadTaps(line + kEdgeSamples, first + x, lanes);
        const short* w = weight + static_cast<std::size_t>(x) * kTaps;
        const cv::v_int32x4 low = tapSums(lanes[0], lanes[1], w);
        const cv::v_int32x4 high = tapSums(lanes[2], lanes[3], w + 16);
        cv::v_store(out + x, cv::v_rshr_pack<shift>(low, high));
    }
    for (; x < cols; ++x) {
        const unsigned char* in = line + kEdgeSamples + first[x];
        const short* w = weight + static_cast<std::size_t>(x) * kTaps;
        const int sum = in[0] * w[0] + in[1] * w[1] + in[2] * w[2] + in[3] * w[3];
        out[x] = static_cast<short>(roundedShift(sum, shift));
    }
}

// One row of target from the four rows of the rows' pass that it reads, and their weights.
void zoomColumns(const std::array<const short*, kTaps>& in, const short* weight, int cols,
                 unsigned char* out)
{
    constexpr int shift = kWeightBits + kFractionBits;
    const short w0 = weight[0], w1 = weight[1], w2 = weight[2], w3 = weight[3];
    const cv::v_int16x8 w01(w0, w1, w0, w1, w0, w1, w0, w1);
    const cv::v_int16x8 w23(w2, w3, w2, w3, w2, w3, w2, w3);
    int x = 0;
    for (; x + 8 <= cols; x += 8) {
        cv::v_int16x8 a0, a1, b0, b1;
        cv::v_zip(cv::v_load(in[0] + x), cv::v_load(in[1] + x), a0, a1);
        cv::v_zip(cv::v_load(in[2] + x), cv::v_load(in[3] + x), b0, b1);
        const cv::v_int32x4 low = cv::v_dotprod(a0, w01) + cv::v_dotprod(b0, w23);
        const cv::v_int32x4 high = cv::v_dotprod(a1, w01) + cv::v_dotprod(b1, w23);
        cv::v_pack_u_store(out + x, cv::v_rshr_pack<shift>(low, high));
    }
    for (; x < cols; ++x) {
        const int sum = in[0][x] * weight[0] + in[1][x] * weight[1] + in[2][x] * weight[2] +
                        in[3][x] * weight[3];
        out[x] = cv::saturate_cast<unsigned char>(roundedShift(sum, shift));
    }
}

// One plane scaled about its centre: across each row first, into rowPass, then down each
// column. Rows are shared among OpenCV's threads.
void zoomPlane(const cv::Mat& source, double scale, cv::Mat& rowPass, cv::Mat& target)
{
    const Taps across = tapsFor(source.cols, scale);
    const Taps down = tapsFor(source.rows, scale);
    rowPass.create(source.rows, source.cols, CV_16SC1);
    target.create(source.rows, source.cols, CV_8UC1);
    cv::parallel_for_(cv::Range(0, source.rows), [&](const cv::Range& rows) {
        std::vector<unsigned char> line(static_cast<std::size_t>(source.cols) + 2 * kEdgeSamples +
                                        sizeof(unsigned));
        for (int y = rows.start; y < rows.end; ++y) {
            const unsigned char* in = source.ptr<unsigned char>(y);
            std::fill_n(line.begin(), kEdgeSamples, in[0]);
            std::copy_n(in, source.cols, line.begin() + kEdgeSamples);
            std::fill(line.begin() + kEdgeSamples + source.cols, line.end(), in[source.cols - 1]);
            zoomRow(line.data(), across, rowPass.ptr<short>(y));
        }
    });
    cv::parallel_for_(cv::Range(0, target.rows), [&](const cv::Range& rows) {
        for (int y = rows.start; y < rows.end; ++y) {
            std::array<const short*, kTaps> in;
            for (int k = 0; k < kTaps; ++k) {
                in[k] = rowPass.ptr<short>(std::clamp(down.first[y] + k, 0, source.rows - 1));
            }
            zoomColumns(in, &down.weight[static_cast<std::size_t>(y) * kTaps], target.cols,
                        target.ptr<unsigned char>(y));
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
    if (!(scale >= 1.0)) {
        throw std::invalid_argument("a zoom's scale is 1 or more, not " + std::to_string(scale));
    }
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

void drawOver(const YuvOverlay& overlay, YuvPlanes& target)
{
    for (int p = 0; p < 3; ++p) {
        const int shift = p == 0 ? 0 : 1;
        const cv::Rect area(overlay.area.x >> shift, overlay.area.y >> shift,
                            overlay.planes[p].cols, overlay.planes[p].rows);
        const cv::Rect inside = area & cv::Rect(0, 0, target[p].cols, target[p].rows);
        for (int y = inside.y; y < inside.y + inside.height; ++y) {
            const uchar* over = overlay.planes[p].ptr<uchar>(y - area.y) - area.x;
            const uchar* alpha = overlay.alpha[p].ptr<uchar>(y - area.y) - area.x;
            uchar* row = target[p].ptr<uchar>(y);
            for (int x = inside.x; x < inside.x + inside.width; ++x) {
                if (alpha[x] != 0) {
                    row[x] = uchar((alpha[x] * over[x] + (255 - alpha[x]) * row[x] + 127) / 255);
                }
            }
        }
    }
}
