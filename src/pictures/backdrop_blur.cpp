// SPDX-License-Identifier: GPL-3.0-or-later

#include "pictures/backdrop_blur.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

#include <opencv2/imgproc.hpp>

namespace {

constexpr double kSigma = 40.0;

// OpenCV blurs 8-bit pictures exactly: each pass multiplies by a kernel of whole numbers
// of 1/256, the sums are kept whole, and the result is rounded once, at the end. So the
// blur is a sum of whole numbers, and any way of forming that sum gives the same pixels.
// With sigma 40 the kernel's weights are only 0 to 3: the kernel is the sum of its level
// sets (weight at least 1, 2, 3), each a few dozen runs of neighbouring taps, and a run's
// sum costs two look-ups in running sums however long the run is.

// OpenCV's kernel for one direction, read off its blur of a single bright pixel in a
// one-line picture: the other pass then sums to exactly 1, so every output pixel is
// round(255 * weight / 256), the weight itself while weights stay below 128.
std::vector<int> openCvKernel(bool horizontal)
{
    const int ksize = cvRound(kSigma * 3 * 2 + 1) | 1;  // OpenCV's rule for 8-bit pictures
    const int reach = ksize / 2;
    const int length = 4 * reach + 1;
    cv::Mat line =
        horizontal ? cv::Mat::zeros(1, length, CV_8UC1) : cv::Mat::zeros(length, 1, CV_8UC1);
    line.at<uchar>(2 * reach) = 255;
    cv::Mat blurred;
    cv::GaussianBlur(line, blurred, cv::Size(0, 0), kSigma, 0);
    std::vector<int> kernel(static_cast<std::size_t>(ksize));
    for (int i = 0; i < ksize; ++i) {
        kernel[static_cast<std::size_t>(i)] = blurred.at<uchar>(3 * reach - i);
    }
    return kernel;
}

// Taps from-to (offsets from the centre, both included) of weight 1 each.
struct Run {
    int from = 0;
    int to = 0;
};

// The kernel as runs of weight 1; empty unless its weights sum to 256 (that is, to 1) and
// were read exactly.
std::vector<Run> kernelRuns(const std::vector<int>& kernel)
{
    const int top = *std::max_element(kernel.begin(), kernel.end());
    if (std::accumulate(kernel.begin(), kernel.end(), 0) != 256 || top >= 128) {
        return {};
    }
    const int reach = static_cast<int>(kernel.size()) / 2;
    std::vector<Run> runs;
    for (int level = 1; level <= top; ++level) {
        for (int i = 0; i < static_cast<int>(kernel.size()); ++i) {
            if (kernel[static_cast<std::size_t>(i)] < level) {
                continue;
            }
            const int first = i;
            while (i + 1 < static_cast<int>(kernel.size()) &&
                   kernel[static_cast<std::size_t>(i + 1)] >= level) {
                ++i;
            }
            runs.push_back({first - reach, i - reach});
        }
    }
    return runs;
}

int reachOf(const std::vector<Run>& runs)
{
    int reach = 0;
    for (const Run& run : runs) {
        reach = std::max({reach, -run.from, run.to});
    }
    return reach;
}

// The blur as sums of runs, with OpenCV's default border (reflect-101). Along a row, a
// run's sum is the difference of two running sums over the row extended by the border;
// down the columns, one running total per column slides by the rows entering and leaving
// each run.
cv::Mat runSumBlur(const cv::Mat& picture, const std::vector<Run>& across,
                   const std::vector<Run>& down)
{
    const int rows = picture.rows;
    const int cols = picture.cols;
    const int cn = picture.channels();
    const int width = cols * cn;

    // Horizontal pass, in 1/256: at most 255 * 256.
    const int reachX = reachOf(across);
    const int extended = cols + 2 * reachX;
    std::vector<int> sourceColumn(static_cast<std::size_t>(extended));
    for (int e = 0; e < extended; ++e) {
        sourceColumn[static_cast<std::size_t>(e)] =
            cv::borderInterpolate(e - reachX, cols, cv::BORDER_REFLECT_101);
    }
    cv::Mat horizontal(rows, width, CV_16UC1);
    std::vector<std::int32_t> running(static_cast<std::size_t>((extended + 1) * cn));
    std::vector<std::int32_t> total(static_cast<std::size_t>(width));
    for (int y = 0; y < rows; ++y) {
        const uchar* source = picture.ptr<uchar>(y);
        std::int32_t* sum = running.data();
        std::fill(sum, sum + cn, 0);
        for (int e = 0; e < extended; ++e) {
            const uchar* pixel = source + sourceColumn[static_cast<std::size_t>(e)] * cn;
            for (int c = 0; c < cn; ++c) {
                sum[(e + 1) * cn + c] = sum[e * cn + c] + pixel[c];
            }
        }
        std::int32_t* acc = total.data();
        std::fill(acc, acc + width, 0);
        for (const Run& run : across) {
            const std::int32_t* high = sum + (reachX + run.to + 1) * cn;
            const std::int32_t* low = sum + (reachX + run.from) * cn;
            for (int j = 0; j < width; ++j) {
                acc[j] += high[j] - low[j];
            }
        }
        auto* out = horizontal.ptr<std::uint16_t>(y);
        for (int j = 0; j < width; ++j) {
            out[j] = static_cast<std::uint16_t>(acc[j]);
        }
    }

    // Vertical pass, in 1/65536.
    const auto sourceRow = [&](int y) {
        return horizontal.ptr<std::uint16_t>(
            cv::borderInterpolate(y, rows, cv::BORDER_REFLECT_101));
    };
    std::int32_t* column = total.data();
    std::fill(column, column + width, 0);
    for (const Run& run : down) {
        for (int d = run.from; d <= run.to; ++d) {
            const std::uint16_t* line = sourceRow(d);
            for (int j = 0; j < width; ++j) {
                column[j] += line[j];
            }
        }
    }
    cv::Mat blurred(rows, cols, picture.type());
    for (int y = 0;; ++y) {
        uchar* out = blurred.ptr<uchar>(y);
        for (int j = 0; j < width; ++j) {
            out[j] = static_cast<uchar>((column[j] + (1 << 15)) >> 16);
        }
        if (y + 1 == rows) {
            break;
        }
        for (const Run& run : down) {
            const std::uint16_t* entering = sourceRow(y + 1 + run.to);
            const std::uint16_t* leaving = sourceRow(y + run.from);
            for (int j = 0; j < width; ++j) {
                column[j] += entering[j] - leaving[j];
            }
        }
    }
    return blurred;
}

struct Kernels {
    std::vector<Run> across;
    std::vector<Run> down;
    bool usable = false;
};

// The kernels, checked once against OpenCV's own blur on pictures of assorted shapes.
const Kernels& kernels()
{
    static const Kernels checked = [] {
        Kernels k{kernelRuns(openCvKernel(true)), kernelRuns(openCvKernel(false))};
        if (k.across.empty() || k.down.empty()) {
            return k;
        }
        cv::RNG rng(0x5eed);
        for (const cv::Size size : {cv::Size(163, 131), cv::Size(7, 300), cv::Size(300, 2)}) {
            for (const int cn : {1, 3}) {
                cv::Mat sample(size, CV_8UC(cn));
                rng.fill(sample, cv::RNG::UNIFORM, 0, 256);
                cv::Mat expected;
                cv::GaussianBlur(sample, expected, cv::Size(0, 0), kSigma, 0);
                if (cv::norm(runSumBlur(sample, k.across, k.down), expected, cv::NORM_INF) != 0) {
                    return k;
                }
            }
        }
        k.usable = true;
        return k;
    }();
    return checked;
}

}  // namespace

cv::Mat blurBackdrop(const cv::Mat& picture)
{
    if (picture.depth() == CV_8U && backdropBlurIsOwn()) {
        return runSumBlur(picture, kernels().across, kernels().down);
    }
    // OpenCV blurs a view into a larger picture differently; the backdrop is a picture of
    // its own.
    cv::Mat blurred;
    cv::GaussianBlur(picture.isSubmatrix() ? picture.clone() : picture, blurred, cv::Size(0, 0),
                     kSigma, 0);
    return blurred;
}

bool backdropBlurIsOwn()
{
    return kernels().usable;
}
