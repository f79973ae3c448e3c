// SPDX-License-Identifier: GPL-3.0-or-later

#include "pictures/picture_decoding.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "base/file_content.h"
#include "base/file_helpers.h"
#include "base/path_text.h"
#include "pictures/heif_picture.h"
#include "pictures/picture_header.h"

namespace fs = std::filesystem;

namespace {

std::runtime_error pictureError(const std::string& imagename, const std::string& why)
{
    return std::runtime_error("cannot read the picture " + imagename + ": " + why);
}

constexpr const char* kNoPicture = "it is not a picture that can be decoded";

void checkRegularFile(const std::string& imagename)
{
    std::error_code error;
    const fs::file_status status = fs::status(pathOf(imagename), error);
    if (!fs::exists(status)) {
        throw pictureError(imagename, "it does not exist or cannot be reached");
    }
    if (fs::is_directory(status)) {
        throw pictureError(imagename, "it is a folder, not a picture");
    }
    if (!fs::is_regular_file(status)) {
        throw pictureError(imagename, "it is not a regular file");
    }
}

// Applies the tag's transformation the way QImage does: the mirroring (left to right) and
// the flip (top to bottom) first, then the quarter turn clockwise. The eight combinations
// are the eight orientation tags; TransformationRotate270, for instance, is mirror, flip
// and quarter turn.
cv::Mat turnedUpright(const cv::Mat& picture, QImageIOHandler::Transformations tag)
{
    const bool mirror = tag.testFlag(QImageIOHandler::TransformationMirror);
    const bool flip = tag.testFlag(QImageIOHandler::TransformationFlip);
    cv::Mat upright = picture;
    if (mirror || flip) {
        cv::Mat mirrored;
        cv::flip(upright, mirrored, mirror && flip ? -1 : mirror ? 1 : 0);
        upright = mirrored;
    }
    if (tag.testFlag(QImageIOHandler::TransformationRotate90)) {
        cv::Mat turned;
        cv::rotate(upright, turned, cv::ROTATE_90_CLOCKWISE);
        upright = turned;
    }
    return upright;
}

cv::Mat withEightBitSamples(const cv::Mat& picture, const std::string& imagename)
{
    cv::Mat converted;
    switch (picture.depth()) {
        case CV_8U:
            return picture;
        case CV_16U:
            picture.convertTo(converted, CV_8U, 1.0 / 257);
            return converted;
        case CV_16F:
        case CV_32F:
        case CV_64F:
            picture.convertTo(converted, CV_8U, 255.0);
            return converted;
        default:
            throw pictureError(imagename,
                               "its samples are signed integers; only unsigned 8-bit or "
                               "16-bit and floating-point samples can be fitted");
    }
}

cv::Mat withColourChannels(const cv::Mat& picture, const std::string& imagename)
{
    cv::Mat colour;
    switch (picture.channels()) {
        case 1:
            cv::cvtColor(picture, colour, cv::COLOR_GRAY2BGR);
            return colour;
        case 2: {  // OpenCV 4.6 decodes grey with alpha as BGRA (PNG) or grey (TIFF)
            cv::Mat grey;
            cv::extractChannel(picture, grey, 0);
            cv::cvtColor(grey, colour, cv::COLOR_GRAY2BGR);
            return colour;
        }
        case 3:
        case 4:
            return picture;
        default:
            throw pictureError(imagename, "it has " + std::to_string(picture.channels()) +
                                              " channels; only grey or colour pictures, with or "
                                              "without alpha, can be fitted");
    }
}

// OpenCV's reduced read of a JPEG, one channel for a grey one and three for any other, as
// its decoding as stored gives them. OpenCV turns what it reads this way upright itself
// unless told not to; picture_decoding does that with the tag Qt reads.
int reducedReadFlags(const PictureHeader& header, int reduction)
{
    const bool grey = header.pixelFormat == QImage::Format_Grayscale8;
    int flags = 0;
    switch (reduction) {
        case 2:
            flags = grey ? cv::IMREAD_REDUCED_GRAYSCALE_2 : cv::IMREAD_REDUCED_COLOR_2;
            break;
        case 4:
            flags = grey ? cv::IMREAD_REDUCED_GRAYSCALE_4 : cv::IMREAD_REDUCED_COLOR_4;
            break;
        case 8:
            flags = grey ? cv::IMREAD_REDUCED_GRAYSCALE_8 : cv::IMREAD_REDUCED_COLOR_8;
            break;
        default:
            throw std::invalid_argument("a picture is reduced by 2, 4 or 8, not by " +
                                        std::to_string(reduction));
    }
    return flags | cv::IMREAD_IGNORE_ORIENTATION;
}

}  // namespace

PictureFile readPictureFile(const std::string& imagename)
{
    checkRegularFile(imagename);
    std::vector<unsigned char> start;
    std::error_code error;
    const std::uintmax_t size = fs::file_size(pathOf(imagename), error);
    if (error || !readFilePrefix(imagename, kHeaderBytes, start)) {
        throw pictureError(imagename, "it cannot be read");
    }
    try {
        return {imagename, static_cast<std::size_t>(size), readPictureHeader(imagename, start)};
    } catch (const std::runtime_error& failure) {
        throw pictureError(imagename, std::string(kNoPicture) + " (" + failure.what() + ")");
    }
}

cv::Mat decodeUprightPicture(const PictureFile& file, int reduction, bool* cutShort)
{
    const std::string& imagename = file.name;
    if (reduction != 1 && file.header.format != "jpeg") {
        throw std::invalid_argument("only a JPEG is decoded reduced, not " + imagename);
    }
    if (cutShort != nullptr) {
        *cutShort = false;
    }
    if (file.header.format == "heif") {
        try {
            return decodeHeifPicture(imagename);
        } catch (const std::runtime_error& failure) {
            throw pictureError(imagename, std::string(kNoPicture) + " (" + failure.what() + ")");
        }
    }
    cv::Mat picture;
    {
        std::vector<unsigned char> bytes;
        if (!readWholeFile(imagename, bytes)) {
            throw pictureError(imagename, "it cannot be read");
        }
        if (cutShort != nullptr) {
            *cutShort = isJpegCutShort(bytes);
        }
        if (!bytes.empty()) {
            picture =
                cv::imdecode(bytes, reduction == 1 ? cv::IMREAD_UNCHANGED
                                                   : reducedReadFlags(file.header, reduction));
        }
    }
    if (picture.empty()) {
        throw pictureError(imagename, kNoPicture);
    }
    // OpenCV reads a JPEG's orientation tag too, but applies it only when it converts the
    // picture to 8-bit colour itself, which would drop the alpha and round 16-bit samples
    // differently; Qt reads it from the header alone. A TIFF it turns itself.
    //
    // Each step works pixel by pixel or moves whole pixels, so their order changes no value;
    // this one keeps the pictures the steps work on smallest.
    picture = withEightBitSamples(picture, imagename);
    if (!decoderTurnsUpright(file.header)) {
        picture = turnedUpright(picture, file.header.orientation);
    }
    return withColourChannels(picture, imagename);
}

cv::Mat decodeUprightPicture(const std::string& imagename)
{
    return decodeUprightPicture(readPictureFile(imagename), 1);
}

void checkPictureHeader(const std::string& imagename)
{
    checkRegularFile(imagename);
    if (!canOpenToRead(imagename)) {
        throw pictureError(imagename, "it cannot be read");
    }
    // OpenCV picks the decoder by the first bytes of the file (a dozen at most) against the
    // signature of each decoder it has, as imdecode does for the whole file's bytes; an empty
    // file matches none.
    const std::vector<unsigned char> start = readFileStart(imagename);
    bool recognised = contentOf(start.data(), start.size()) == FileContent::heifPicture;
    try {
        recognised = recognised || cv::haveImageReader(imagename);
    } catch (const cv::Exception&) {
    }
    if (!recognised) {
        throw pictureError(imagename, kNoPicture);
    }
}
