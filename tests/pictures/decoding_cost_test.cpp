// SPDX-License-Identifier: GPL-3.0-or-later

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include "pictures/decoding_cost.h"
#include "pictures/picture_header.h"

void PrintTo(const DecodingPlan& plan, std::ostream* out)
{
    *out << (plan.fits ? "fits" : "refused") << " at 1/" << plan.reduction << ", " << plan.peakBytes
         << " bytes";
}

namespace {

constexpr std::size_t kMiB = 1024 * 1024;
constexpr std::size_t kGiB = 1024 * kMiB;
constexpr FrameSize kPortrait{1080, 1920};

PictureHeader header(int width, int height, const char* format, QImage::Format pixels,
                     QImageIOHandler::Transformations tag = QImageIOHandler::TransformationNone,
                     std::size_t coefficients = 0)
{
    return {QSize(width, height), tag, format, pixels, coefficients};
}

}  // namespace

// The estimate is the largest of the steps' peaks, each holding its input and its result, and
// the codecs' working memory.
TEST(FittingPeak, IsTheLargestStepOfDecodingConvertingTurningAndFitting)
{
    struct Case {
        std::string what;
        PictureHeader header;
        std::size_t fileBytes;
        int reduction;
        FrameSize frame;
        std::size_t expected;
    };
    const std::size_t mp = 1000 * 1000;
    const Case cases[] = {
        // File and decoded picture together: 5 + 3 MB.
        {"8-bit colour, a large file",
         header(1000, 1000, "png", QImage::Format_RGB32),
         5 * mp,
         1,
         {10, 10},
         8 * mp},
        // The colour picture beside the frame's 12 bytes a pixel: 3 MB + 12 MB.
        {"8-bit colour, a large frame",
         header(1000, 1000, "png", QImage::Format_RGB32),
         0,
         1,
         {1000, 1000},
         15 * mp},
        // 16 bits: the 6 MB decoded beside the 3 MB made 8-bit.
        {"16-bit colour", header(1000, 1000, "png", QImage::Format_RGBX64), 0, 1, {10, 10}, 9 * mp},
        // Grey made colour: 1 MB beside 3 MB.
        {"8-bit grey",
         header(1000, 1000, "png", QImage::Format_Grayscale8),
         0,
         1,
         {10, 10},
         4 * mp},
        // Mirrored, then turned: the stored, the mirrored and the turned picture, 4 MB each.
        {"alpha, transposed",
         header(1000, 1000, "png", QImage::Format_ARGB32,
                QImageIOHandler::TransformationMirrorAndRotate90),
         0,
         1,
         {10, 10},
         12 * mp},
        // OpenCV turns a TIFF itself as it decodes it, the file still held: a quarter turn
        // copies the decoded samples (5 + 3 + 3 MB, 6 + 6 at 16 bits), a mirror works in place.
        {"TIFF, turned a quarter",
         header(1000, 1000, "tiff", QImage::Format_RGB888, QImageIOHandler::TransformationRotate90),
         5 * mp,
         1,
         {10, 10},
         11 * mp},
        {"16-bit TIFF, transposed",
         header(1000, 1000, "tiff", QImage::Format_RGBX64,
                QImageIOHandler::TransformationFlipAndRotate90),
         0,
         1,
         {10, 10},
         12 * mp},
        {"TIFF, mirrored",
         header(1000, 1000, "tiff", QImage::Format_RGB888, QImageIOHandler::TransformationMirror),
         5 * mp,
         1,
         {10, 10},
         8 * mp},
        // libheif: the file, the interleaved colour and the full planes it is converted from
        // (3 + 3 MB), and 1.5 MB the decoding leaves resident; with alpha 4 + 4 + 1.5.
        {"HEIC, 8-bit",
         header(1000, 1000, "heif", QImage::Format_RGB888),
         2 * mp,
         1,
         {10, 10},
         2 * mp + 7500000},
        {"HEIC, 8-bit with alpha",
         header(1000, 1000, "heif", QImage::Format_RGBA8888),
         0,
         1,
         {10, 10},
         9500000},
        // More than 8 bits: two bytes a sample (6 + 6 MB, 8 + 8 with alpha) and 9 MB left.
        {"HEIC, 10-bit",
         header(1000, 1000, "heif", QImage::Format_RGBX64),
         0,
         1,
         {10, 10},
         21 * mp},
        {"HEIC, 10-bit with alpha",
         header(1000, 1000, "heif", QImage::Format_RGBA64),
         0,
         1,
         {10, 10},
         25 * mp},
        // A quarter of the pixels at 1/2; its whole-picture coefficients at full size.
        {"JPEG at 1/2",
         header(2000, 2000, "jpeg", QImage::Format_RGB32),
         0,
         2,
         {10, 10},
         3 * mp + 1200},
        {"progressive JPEG at 1/2",
         header(2000, 2000, "jpeg", QImage::Format_RGB32, QImageIOHandler::TransformationNone,
                12 * mp),
         0,
         2,
         {10, 10},
         15 * mp},
        // Each side rounded up at a reduction: 126 x 1 pixels at 1/8.
        {"JPEG at 1/8, odd sides",
         header(1001, 1, "jpeg", QImage::Format_RGB32),
         0,
         8,
         {10, 10},
         126 * 3 + 1200},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fittingPeakBytes(c.header, c.fileBytes, c.reduction, c.frame),
                  c.expected + kCodecWorkingBytes)
            << c.what;
    }
}

TEST(DecodingPlan, AJpegOverTheBudgetIsReducedJustEnoughAnyOtherPictureIsRefused)
{
    const auto colourJpeg = [](int w, int h) { return header(w, h, "jpeg", QImage::Format_RGB32); };
    const auto transposed = QImageIOHandler::TransformationMirrorAndRotate90;
    struct Case {
        std::string what;
        PictureHeader header;
        std::size_t budget;
        bool fits;
        int reduction;
    };
    const Case cases[] = {
        {"a phone photograph", colourJpeg(4032, 3024), kGiB, true, 1},
        {"JPEG 20000 x 20000", colourJpeg(20000, 20000), kGiB, true, 2},
        {"JPEG 30000 x 20000", colourJpeg(30000, 20000), kGiB, true, 2},
        {"JPEG 20000 x 20000, 64 MiB", colourJpeg(20000, 20000), 64 * kMiB, true, 8},
        {"JPEG 65000 x 65000, 128 MiB", colourJpeg(65000, 65000), 128 * kMiB, false, 8},
        // Grey is made colour: four bytes a pixel where colour holds three.
        {"JPEG 17000 x 17000", colourJpeg(17000, 17000), kGiB, true, 1},
        {"grey JPEG 17000 x 17000", header(17000, 17000, "jpeg", QImage::Format_Grayscale8), kGiB,
         true, 2},
        // Turned upright, the picture is held three times: reduced where an upright one is not.
        {"JPEG 14000 x 10000", colourJpeg(14000, 10000), kGiB, true, 1},
        {"JPEG 14000 x 10000, transposed",
         header(14000, 10000, "jpeg", QImage::Format_RGB32, transposed), kGiB, true, 2},
        // A progressive JPEG holds its coefficients at full size at any reduction.
        {"progressive JPEG 20000 x 20000",
         header(20000, 20000, "jpeg", QImage::Format_RGB32, QImageIOHandler::TransformationNone,
                std::size_t{20000} * 20000 * 3),
         kGiB, false, 8},
        {"PNG 16384 x 16384, 16-bit colour", header(16384, 16384, "png", QImage::Format_RGBX64),
         kGiB, false, 1},
        {"PNG 17000 x 17000, 16-bit grey", header(17000, 17000, "png", QImage::Format_Grayscale16),
         kGiB, false, 1},
        {"PNG 8000 x 6000, alpha", header(8000, 6000, "png", QImage::Format_ARGB32), kGiB, true, 1},
        {"BMP 12000 x 12000", header(12000, 12000, "bmp", QImage::Format_RGB32), kGiB, true, 1},
    };
    for (const Case& c : cases) {
        const DecodingPlan plan = planDecoding(c.header, 0, kPortrait, c.budget);
        EXPECT_EQ(plan.fits, c.fits) << c.what;
        EXPECT_EQ(plan.reduction, c.reduction) << c.what;
        EXPECT_EQ(plan.peakBytes, fittingPeakBytes(c.header, 0, plan.reduction, kPortrait))
            << c.what;
        EXPECT_EQ(plan.peakBytes <= c.budget, c.fits) << c.what;
        if (plan.fits && plan.reduction > 1) {  // the next smaller reduction passes the budget
            EXPECT_GT(fittingPeakBytes(c.header, 0, plan.reduction / 2, kPortrait), c.budget)
                << c.what;
        }
    }

    // A picture whose size Qt cannot read is decoded whole, holding the whole budget.
    EXPECT_EQ(planDecoding(PictureHeader{}, 5000, kPortrait, kGiB), (DecodingPlan{true, 1, kGiB}));
}

TEST(DecodingPlan, TheRefusalGivesTheSizeAndThatThePictureIsTooLarge)
{
    const PictureHeader png = header(16384, 16384, "png", QImage::Format_RGBX64);
    const DecodingPlan plan = planDecoding(png, 0, kPortrait, kGiB);
    ASSERT_FALSE(plan.fits);
    EXPECT_EQ(tooLargeReason(png, plan, kGiB),
              "it is 16384 x 16384 pixels, and fitting it would take about 2308 MB, more than "
              "the 1024 MB a picture may take: it is too large to fit in memory");
    const PictureHeader jpeg = header(65000, 65000, "jpeg", QImage::Format_RGB32);
    EXPECT_NE(tooLargeReason(jpeg, planDecoding(jpeg, 0, kPortrait, 128 * kMiB), 128 * kMiB)
                  .find("even decoded at 1/8 of its size"),
              std::string::npos);
}

// What the decoding needs to know is read from the header of real files.
TEST(PictureHeader, TellsTheFormatTheSamplesAndAJpegsWholePictureCoefficients)
{
    const auto encoded = [](const char* ext, const cv::Mat& picture, std::vector<int> settings) {
        std::vector<unsigned char> bytes;
        EXPECT_TRUE(cv::imencode(ext, picture, bytes, settings)) << ext;
        return bytes;
    };
    const cv::Mat colour(48, 64, CV_8UC3, cv::Scalar(10, 20, 30));
    const cv::Mat grey(48, 64, CV_8UC1, cv::Scalar(10));

    const PictureHeader baseline = readPictureHeader(encoded(".jpg", colour, {}));
    EXPECT_EQ(baseline.format, "jpeg");
    EXPECT_EQ(baseline.size, QSize(64, 48));
    EXPECT_NE(baseline.pixelFormat, QImage::Format_Grayscale8);
    EXPECT_EQ(baseline.jpegCoefficientBytes, 0u);

    const PictureHeader greyJpeg = readPictureHeader(encoded(".jpg", grey, {}));
    EXPECT_EQ(greyJpeg.pixelFormat, QImage::Format_Grayscale8);

    // 4:2:0: 8 x 6 blocks of luma, 4 x 3 of each chroma, 64 coefficients of 2 bytes.
    const PictureHeader progressive =
        readPictureHeader(encoded(".jpg", colour, {cv::IMWRITE_JPEG_PROGRESSIVE, 1}));
    EXPECT_EQ(progressive.jpegCoefficientBytes, (8u * 6 + 2 * 4 * 3) * 64 * 2);

    const PictureHeader deep = readPictureHeader(encoded(".png", cv::Mat(48, 64, CV_16UC3), {}));
    EXPECT_EQ(deep.format, "png");
    EXPECT_EQ(fittingPeakBytes(deep, 0, 1, {1, 1}), 64u * 48 * (6 + 3) + kCodecWorkingBytes);
    EXPECT_EQ(readPictureHeader(encoded(".png", cv::Mat(48, 64, CV_16UC1), {})).pixelFormat,
              QImage::Format_Grayscale16);

    EXPECT_EQ(readPictureHeader({}).size, QSize());
}
