// SPDX-License-Identifier: GPL-3.0-or-later

// How sharp the slow zoom's last frame is, drawn as the job draws it (the fitted picture scaled
// up bicubically, frames/yuv_planes), set against the same frame drawn from the picture fitted
// twice as large (scaled down, with and without a pre-filter against aliasing) and against a
// reference made from the photograph alone (area-averaged straight to the zoomed size).
//
//   build/bench/vexilo_zoom_sharpness PHOTO...
//
// For each photograph, fitted to the width of a 1080 wide portrait frame as the job fits it
// (bilinear), prints the mean gradient magnitude of each way's frame (the fine detail it
// keeps; the reference's is what the scale implies, the first frame's what the run starts
// from) and its PSNR against the reference.

#include <cmath>
#include <cstdio>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "frames/effect_timeline.h"
#include "frames/yuv_planes.h"

namespace {

constexpr int kFrameWidth = 1080;

// The job's way: each channel drawn by drawZoomed.
cv::Mat zoomedAsTheJobDoes(const cv::Mat& fitted, double scale)
{
    YuvPlanes planes;
    cv::split(fitted, planes.data());
    YuvPlanes drawn = copyOf(planes);
    drawZoomed(planes, scale, drawn);
    cv::Mat frame;
    cv::merge(drawn.data(), 3, frame);
    return frame;
}

// A picture `factor` times the frame's size scaled down about the centre to the zoomed frame.
cv::Mat zoomedFromLarger(const cv::Mat& larger, double factor, double scale, cv::Size frame)
{
    const double step = factor / scale;
    const double cx = (frame.width - 1) / 2.0, cy = (frame.height - 1) / 2.0;
    const double lx = (larger.cols - 1) / 2.0, ly = (larger.rows - 1) / 2.0;
    const cv::Matx23d toLarger(step, 0, lx - cx * step, 0, step, ly - cy * step);
    cv::Mat out;
    cv::warpAffine(larger, out, toLarger, frame, cv::INTER_CUBIC | cv::WARP_INVERSE_MAP,
                   cv::BORDER_REPLICATE);
    return out;
}

double meanGradient(const cv::Mat& bgr)
{
    cv::Mat grey, gx, gy, magnitude;
    cv::cvtColor(bgr, grey, cv::COLOR_BGR2GRAY);
    cv::Sobel(grey, gx, CV_32F, 1, 0);
    cv::Sobel(grey, gy, CV_32F, 0, 1);
    cv::magnitude(gx, gy, magnitude);
    return cv::mean(magnitude)[0];
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: vexilo_zoom_sharpness PHOTO...\n");
        return 2;
    }
    const double scale = kZoomEnd;
    std::printf(
        "the zoom's last frame, scale %.2f: mean gradient (reference: what the scale "
        "implies) / PSNR against the reference, dB\n",
        scale);
    for (int i = 1; i < argc; ++i) {
        const cv::Mat photo = cv::imread(argv[i]);
        if (photo.empty()) {
            std::fprintf(stderr, "cannot read %s\n", argv[i]);
            return 1;
        }
        const cv::Size frame(kFrameWidth, kFrameWidth * photo.rows / photo.cols);
        cv::Mat fitted, twice, twiceFiltered, zoomedSize;
        cv::resize(photo, fitted, frame);
        cv::resize(photo, twice, frame * 2);
        cv::GaussianBlur(twice, twiceFiltered, {0, 0}, 0.6);
        cv::resize(photo, zoomedSize,
                   {int(std::lround(frame.width * scale)), int(std::lround(frame.height * scale))},
                   0, 0, cv::INTER_AREA);
        const cv::Mat reference =
            zoomedSize(cv::Rect((zoomedSize.cols - frame.width) / 2,
                                (zoomedSize.rows - frame.height) / 2, frame.width, frame.height));
        const struct {
            const char* way;
            cv::Mat frame;
        } ways[] = {
            {"as the job draws it", zoomedAsTheJobDoes(fitted, scale)},
            {"from twice the size", zoomedFromLarger(twice, 2, scale, frame)},
            {"from twice, pre-filtered", zoomedFromLarger(twiceFiltered, 2, scale, frame)},
        };
        std::printf("%s (%d x %d, foreground %d x %d)\n", argv[i], photo.cols, photo.rows,
                    frame.width, frame.height);
        std::printf("  %-30s %7.2f\n", "reference", meanGradient(reference));
        std::printf("  %-30s %7.2f\n", "the run's first frame", meanGradient(fitted));
        for (const auto& [way, drawn] : ways) {
            std::printf("  %-30s %7.2f  %6.2f dB\n", way, meanGradient(drawn),
                        cv::PSNR(drawn, reference));
        }
    }
    return 0;
}
