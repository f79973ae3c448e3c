// SPDX-License-Identifier: GPL-3.0-or-later

#include "pictures/fitting.h"

#include <cerrno>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "base/path_text.h"
#include "pictures/backdrop_blur.h"
#include "pictures/decoding_cost.h"
#include "pictures/picture_decoding.h"
#include "pictures/stored_png.h"

namespace {

std::runtime_error pictureError(const std::string& imagename, const std::string& why)
{
    return std::runtime_error("cannot fit the picture " + imagename + ": " + why);
}

// Scales the picture to the size of target, a view into the canvas, dropping any alpha
// channel: the colours are used as stored. Resizing and dropping alpha work channel by
// channel, so their order does not change a pixel.
void scaleInto(const cv::Mat& picture, cv::Mat& target)
{
    if (picture.channels() == 3) {
        cv::resize(picture, target, target.size());
        return;
    }
    cv::Mat scaled;
    cv::resize(picture, scaled, target.size());
    cv::cvtColor(scaled, target, cv::COLOR_BGRA2BGR);
}

// The picture stretched to the frame and blurred: the canvas the foreground is pasted on.
cv::Mat blurredBackdrop(const cv::Mat& picture, int W, int H)
{
    cv::Mat backdrop(H, W, CV_8UC3);
    scaleInto(picture, backdrop);
    return blurBackdrop(backdrop);
}

// The picture placed as one of the given size would be: a picture decoded reduced takes the
// place of the picture at full size.
cv::Mat fitPicture(const cv::Mat& picture, cv::Size placedAs, FitSide side, int W, int H)
{
    const ForegroundBox box = foregroundBox(side, W, H, placedAs.width, placedAs.height);
    // A foreground that fills the frame leaves nothing of the backdrop to see.
    const bool covered = box.width == W && box.height == H;
    cv::Mat canvas = covered ? cv::Mat(H, W, CV_8UC3) : blurredBackdrop(picture, W, H);
    cv::Mat foreground = canvas(cv::Rect(box.x, box.y, box.width, box.height));
    scaleInto(picture, foreground);
    return canvas;
}

}  // namespace

std::string pictureStem(const std::string& imagename)
{
    const auto slash = imagename.find_last_of('/');
    std::string name = slash == std::string::npos ? imagename : imagename.substr(slash + 1);
    const auto dot = name.find_last_of('.');
    if (dot != std::string::npos && dot != 0 && dot != name.size() - 1) {
        name.erase(dot);
    }
    return name;
}

FrameSize frameSizeFor(int colorx, int orWidth, int orHeight)
{
    if (colorx == 1) {
        return {orWidth, orHeight};
    }
    return {orHeight, orWidth};
}

std::vector<unsigned char> fitPictureToPng(const std::string& imagename, FitSide side, int W, int H,
                                           MemoryBudget& budget, bool* cutShort,
                                           const std::stop_token& stop, const WordsOverlay* words)
{
    try {
        const PictureFile file = readPictureFile(imagename);
        const PictureHeader& header = file.header;
        const DecodingPlan plan =
            planDecoding(header, file.fileBytes, FrameSize{W, H}, budget.total());
        if (!plan.fits) {
            throw pictureError(imagename, tooLargeReason(header, plan, budget.total()));
        }
        const MemoryBudget::Reservation reserved = budget.reserve(plan.peakBytes, stop);
        const cv::Mat picture = decodeUprightPicture(file, plan.reduction, cutShort);
        const bool turned = header.orientation.testFlag(QImageIOHandler::TransformationRotate90);
        const cv::Size placedAs = plan.reduction == 1 ? picture.size()
                                  : turned ? cv::Size(header.size.height(), header.size.width())
                                           : cv::Size(header.size.width(), header.size.height());
        cv::Mat fitted = fitPicture(picture, placedAs, side, W, H);
        if (words) {
            drawWords(*words, fitted);
        }
        // Stored, not compressed: the file is written once, linked once per frame and decoded
        // once per run of frames. A fitted photograph at 1080 x 1920 takes some 25 ms of
        // processor time, a third of OpenCV's PNG writer at level 0, and decodes in under half
        // the time of a compressed one, at about three times its size.
        try {
            return storedPng(fitted);
        } catch (const std::runtime_error& failure) {
            throw pictureError(imagename, failure.what());
        }
    } catch (const cv::Exception& failure) {
        throw pictureError(imagename, failure.what());
    }
}

std::vector<unsigned char> fitPictureToPng(const std::string& imagename, FitSide side, int W, int H)
{
    MemoryBudget ownBudget(kFittingMemoryBudget);
    return fitPictureToPng(imagename, side, W, H, ownBudget);
}

void saveFittedPicture(const std::vector<unsigned char>& png, const std::string& path,
                       const std::string& imagename)
{
    std::ofstream out(pathOf(path), std::ios::binary | std::ios::trunc);
    if (out) {
        out.write(reinterpret_cast<const char*>(png.data()),
                  static_cast<std::streamsize>(png.size()));
        out.close();
    }
    if (!out) {
        throw std::runtime_error("cannot write the fitted picture " + path + " of " + imagename +
                                 ": " + std::generic_category().message(errno));
    }
}
