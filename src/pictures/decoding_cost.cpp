// SPDX-License-Identifier: GPL-3.0-or-later

#include "pictures/decoding_cost.h"

#include <algorithm>
#include <initializer_list>

#include <QString>

namespace {

// What OpenCV's decoding as stored gives for Qt's pixel format, as picture_decoding takes it:
// grey stays one channel, palettes may carry alpha, and 16-bit or floating-point samples
// take 2 or 4 bytes until they are made 8-bit.
struct DecodedLayout {
    std::size_t channels = 3;
    std::size_t bytesPerSample = 1;
};

DecodedLayout decodedLayout(QImage::Format format)
{
    switch (format) {
        case QImage::Format_Grayscale8:
            return {1, 1};
        case QImage::Format_Grayscale16:
            return {1, 2};
        case QImage::Format_RGBX64:
        case QImage::Format_RGBX16FPx4:
            return {3, 2};
        case QImage::Format_RGBA64:
        case QImage::Format_RGBA64_Premultiplied:
        case QImage::Format_RGBA16FPx4:
        case QImage::Format_RGBA16FPx4_Premultiplied:
            return {4, 2};
        case QImage::Format_RGBX32FPx4:
            return {3, 4};
        case QImage::Format_RGBA32FPx4:
        case QImage::Format_RGBA32FPx4_Premultiplied:
            return {4, 4};
        case QImage::Format_Mono:
        case QImage::Format_MonoLSB:
        case QImage::Format_Indexed8:
            return {4, 1};
        default:
            return {QImage::toPixelFormat(format).alphaUsage() == QPixelFormat::UsesAlpha ? 4u : 3u,
                    1};
    }
}

// The resident memory libheif's decoding adds, in bytes, for a picture of the layout it returns
// (pictures/heif_picture.h), as measured (VmHWM) on HEIC photographs of 12 and 48 megapixels,
// single-coded and grids: the interleaved colour it returns and the full-resolution planes it
// converts it from, channels x sample bytes a pixel each, beside what the decoding before leaves
// resident (the decoder's 4:2:0 picture with its per-block state and libheif's copy of it, freed
// but kept by the allocator): 1.5 bytes a pixel at 8 bits, 9 at more. A 48-megapixel 8-bit photo
// thus takes 7.5 bytes a pixel, some 350 MB; the returned colour beside its 8-bit copy takes less.
std::size_t heifDecodingBytes(std::size_t pixels, const DecodedLayout& layout)
{
    const std::size_t leftByDecoding = layout.bytesPerSample == 1 ? 3 : 18;  // half-bytes
    return pixels * 2 * layout.channels * layout.bytesPerSample + pixels * leftByDecoding / 2;
}

std::size_t reducedSide(int side, int reduction)
{
    return (static_cast<std::size_t>(side) + reduction - 1) / reduction;  // as libjpeg rounds
}

constexpr std::size_t kMegabyte = 1024 * 1024;

}  // namespace

std::size_t fittingPeakBytes(const PictureHeader& header, std::size_t fileBytes, int reduction,
                             FrameSize frame)
{
    const DecodedLayout layout = decodedLayout(header.pixelFormat);
    const std::size_t pixels =
        reducedSide(header.size.width(), reduction) * reducedSide(header.size.height(), reduction);
    const std::size_t eightBit = pixels * layout.channels;
    const std::size_t decoded = eightBit * layout.bytesPerSample;
    // The file's bytes are dropped once decoded; each later step holds its input and result.
    std::size_t peak = fileBytes + header.jpegCoefficientBytes + decoded;
    if (header.format == "heif") {
        // The coded file is held until the decoding ends; the interleaved colour libheif
        // returns stays beside its 8-bit copy.
        peak = std::max(fileBytes + heifDecodingBytes(pixels, layout), decoded + eightBit);
    } else if (layout.bytesPerSample > 1) {
        peak = std::max(peak, decoded + eightBit);
    }
    const QImageIOHandler::Transformations tag = header.orientation;
    const bool quarterTurn = tag & QImageIOHandler::TransformationRotate90;
    if (decoderTurnsUpright(header)) {
        // OpenCV transposes the decoded samples into a copy while the file is still held.
        if (quarterTurn) {
            peak = std::max(peak, fileBytes + 2 * decoded);
        }
    } else {
        const std::size_t turns =
            (tag & (QImageIOHandler::TransformationMirror | QImageIOHandler::TransformationFlip)
                 ? 1
                 : 0) +
            (quarterTurn ? 1 : 0);
        peak = std::max(peak, eightBit * (1 + turns));
    }
    const std::size_t colour = pixels * std::max<std::size_t>(layout.channels, 3);
    if (layout.channels < 3) {
        peak = std::max(peak, eightBit + colour);
    }
    // Beside the picture: the backdrop stretched to the frame, the blur's 16-bit pass and its
    // result, then the canvas and its PNG; 3 bytes a pixel each, the blur's pass 6.
    const std::size_t framePixels =
        static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height);
    return std::max(peak, colour + 12 * framePixels) + kCodecWorkingBytes;
}

DecodingPlan planDecoding(const PictureHeader& header, std::size_t fileBytes, FrameSize frame,
                          std::size_t budget)
{
    if (header.size.isEmpty()) {
        return {true, 1, budget};
    }
    // OpenCV decodes only JPEGs at a reduced size; any other picture is decoded whole and
    // then scaled down, which saves nothing.
    const bool reducible = header.format == "jpeg";
    DecodingPlan plan;
    for (const int reduction : {1, 2, 4, 8}) {
        if (reduction > 1 && !reducible) {
            break;
        }
        plan = {true, reduction, fittingPeakBytes(header, fileBytes, reduction, frame)};
        if (plan.peakBytes <= budget) {
            return plan;
        }
    }
    plan.fits = false;
    return plan;
}

std::string tooLargeReason(const PictureHeader& header, const DecodingPlan& plan,
                           std::size_t budget)
{
    const auto megabytes = [](std::size_t bytes) {
        const double value = static_cast<double>(bytes) / kMegabyte;
        return QString::number(value, 'f', value < 10 ? 1 : 0).toStdString() + " MB";
    };
    return "it is " + std::to_string(header.size.width()) + " x " +
           std::to_string(header.size.height()) + " pixels, and fitting it would take about " +
           megabytes(plan.peakBytes) +
           (plan.reduction > 1
                ? " even decoded at 1/" + std::to_string(plan.reduction) + " of its size"
                : std::string()) +
           ", more than the " + megabytes(budget) +
           " a picture may take: it is too large to fit in memory";
}
