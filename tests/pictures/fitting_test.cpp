// SPDX-License-Identifier: GPL-3.0-or-later

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stop_token>

#include <QByteArray>
#include <QImageReader>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "base/cancellation.h"
#include "pictures/backdrop_blur.h"
#include "pictures/fitting.h"
#include "pictures/fitting_folder.h"
#include "pictures/picture_decoding.h"
#include "support/tagged_pictures.h"
#include "support/temp_work_folder.h"

namespace fs = std::filesystem;

void PrintTo(const ForegroundBox& box, std::ostream* out)
{
    *out << "(" << box.x << ", " << box.y << ") " << box.width << " x " << box.height;
}

namespace {

const cv::Vec3b kInner(40, 180, 60);  // BGR
const cv::Vec3b kBorder(230, 30, 200);

// A picture of one colour framed by another, so that its edges show where the foreground
// lands. The frame is thick enough to survive any reduction in the tests.
cv::Mat borderedPicture(int width, int height)
{
    const int bx = std::max(2, width * 8 / 100);
    const int by = std::max(2, height * 8 / 100);
    cv::Mat picture(height, width, CV_8UC3, cv::Scalar(kBorder[0], kBorder[1], kBorder[2]));
    picture(cv::Rect(bx, by, width - 2 * bx, height - 2 * by))
        .setTo(cv::Scalar(kInner[0], kInner[1], kInner[2]));
    return picture;
}

cv::Mat noisePicture(int width, int height, int channels, unsigned seed)
{
    cv::Mat picture(height, width, CV_8UC(channels));
    cv::theRNG().state = seed;
    cv::randu(picture, cv::Scalar::all(0), cv::Scalar::all(256));
    return picture;
}

void writePicture(const fs::path& file, const cv::Mat& picture)
{
    ASSERT_TRUE(cv::imwrite(file.string(), picture)) << file;
}

cv::Mat dropAlpha(const cv::Mat& picture)
{
    cv::Mat colour;
    if (picture.channels() == 4) {
        cv::cvtColor(picture, colour, cv::COLOR_BGRA2BGR);
    } else {
        colour = picture.clone();
    }
    return colour;
}

// The fitting done step by step on the whole frame: stretch and blur the picture as it is
// stored (alpha included), drop the alpha, paste the scaled picture at the given box.
cv::Mat referenceFit(const cv::Mat& source, int W, int H, const ForegroundBox& box)
{
    cv::Mat backdrop;
    cv::Mat blurred;
    cv::resize(source, backdrop, cv::Size(W, H));
    cv::GaussianBlur(backdrop, blurred, cv::Size(0, 0), 40, 0);
    cv::Mat canvas = dropAlpha(blurred);
    cv::Mat foreground;
    cv::resize(source, foreground, cv::Size(box.width, box.height));
    dropAlpha(foreground).copyTo(canvas(cv::Rect(box.x, box.y, box.width, box.height)));
    return canvas;
}

cv::Mat readFitted(const fs::path& file)
{
    return cv::imread(file.string(), cv::IMREAD_UNCHANGED);
}

bool samePixels(const cv::Mat& a, const cv::Mat& b)
{
    return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}

// The picture fitted as the job fits it, decoded.
cv::Mat fitted(FitSide side, const fs::path& picture, int W, int H)
{
    return cv::imdecode(fitPictureToPng(picture.string(), side, W, H), cv::IMREAD_UNCHANGED);
}

// A grey picture with alpha (2 channels, 8-bit) as a PNG of colour type 4, which OpenCV
// cannot write: the rows compressed by Qt's zlib, each chunk with its CRC.
void writeGreyAlphaPng(const fs::path& file, const cv::Mat& greyAlpha)
{
    const auto crc32 = [](const QByteArray& bytes) {
        std::uint32_t crc = 0xFFFFFFFFu;
        for (const char byte : bytes) {
            crc ^= static_cast<unsigned char>(byte);
            for (int bit = 0; bit < 8; ++bit) {
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
            }
        }
        return crc ^ 0xFFFFFFFFu;
    };
    const auto bigEndian = [](std::uint32_t value) {
        QByteArray bytes(4, '\0');
        for (int i = 0; i < 4; ++i) {
            bytes[i] = static_cast<char>(value >> (24 - 8 * i));
        }
        return bytes;
    };
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    const auto chunk = [&](const char* type, const QByteArray& data) {
        const QByteArray typed = QByteArray(type) + data;
        png += bigEndian(static_cast<std::uint32_t>(data.size())) + typed + bigEndian(crc32(typed));
    };
    QByteArray header = bigEndian(greyAlpha.cols) + bigEndian(greyAlpha.rows);
    header += QByteArray("\x08\x04\x00\x00\x00", 5);  // 8 bits, grey + alpha, no interlace
    QByteArray rows;
    for (int y = 0; y < greyAlpha.rows; ++y) {
        rows += '\0';  // no filter
        rows += QByteArray(greyAlpha.ptr<char>(y), greyAlpha.cols * 2);
    }
    chunk("IHDR", header);
    chunk("IDAT", qCompress(rows).mid(4));  // a zlib stream after Qt's 4-byte length
    chunk("IEND", {});
    std::ofstream(file, std::ios::binary).write(png.constData(), png.size());
}

}  // namespace

TEST(PictureStem, DropsOnlyALastSuffixThatIsNeitherFirstNorLast)
{
    const std::pair<std::string, std::string> cases[] = {
        {"/p/a.b.jpg", "a.b"}, {"/p/noext", "noext"},        {"/p/.jpg", ".jpg"},
        {"/p/x.", "x."},       {"/p/dir.v2/photo", "photo"}, {"/p/图片 一.jpeg", "图片 一"},
        {"a.png", "a"},
    };
    for (const auto& [imagename, stem] : cases) {
        EXPECT_EQ(pictureStem(imagename), stem) << imagename;
    }
}

TEST(FrameSize, PortraitKeepsTheTemplateAndLandscapeTurnsIt)
{
    EXPECT_EQ(frameSizeFor(1, 1080, 1920), (FrameSize{1080, 1920}));
    EXPECT_EQ(frameSizeFor(0, 1080, 1920), (FrameSize{1920, 1080}));
}

TEST(ForegroundBox, OnFullSizeFramesTheComputedSideIsTruncatedAndCentred)
{
    struct Case {
        FitSide side;
        int W, H, pw, ph;
        ForegroundBox expected;
    };
    const Case cases[] = {
        {FitSide::width, 1080, 1920, 4000, 3000, {0, 555, 1080, 810}},
        {FitSide::height, 1920, 1080, 3000, 4000, {555, 0, 810, 1080}},
        {FitSide::width, 1080, 1920, 1366, 768, {0, 656, 1080, 607}},
        {FitSide::height, 1920, 1080, 720, 1280, {656, 0, 607, 1080}},
        {FitSide::width, 1080, 1920, 500, 500, {0, 420, 1080, 1080}},
        {FitSide::width, 1080, 1920, 1080, 1920, {0, 0, 1080, 1920}},
        // The product must not overflow before the division.
        {FitSide::width, 1080, 1920, 2000000000, 2000000000, {0, 420, 1080, 1080}},
        // Computed sides that truncate to 0 become 1 pixel.
        {FitSide::width, 1080, 1920, 1081, 1, {0, 959, 1080, 1}},
        {FitSide::height, 1920, 1080, 1, 1081, {959, 0, 1, 1080}},
        {FitSide::width, 1080, 1920, 2000000000, 1, {0, 959, 1080, 1}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(foregroundBox(c.side, c.W, c.H, c.pw, c.ph), c.expected)
            << c.pw << " x " << c.ph << " in " << c.W << " x " << c.H;
    }
}

// A picture relatively taller than the portrait frame, or wider than the landscape frame, keeps
// its aspect: its other side spans the frame, with bands of backdrop beside it. Only one within
// 1 % of the frame's aspect fills the frame.
TEST(ForegroundBox, APictureBeyondTheFramesAspectSpansItsOtherSideUnlessWithinOnePercent)
{
    struct Case {
        const char* what;
        FitSide side;
        int W, H, pw, ph;
        ForegroundBox expected;
    };
    const Case cases[] = {
        {"phone screenshot", FitSide::width, 1080, 1920, 1170, 2532, {96, 0, 887, 1920}},
        {"1:3 in portrait", FitSide::width, 1080, 1920, 1000, 3000, {220, 0, 640, 1920}},
        {"4:1 in landscape", FitSide::height, 1920, 1080, 4000, 1000, {0, 300, 1920, 480}},
        {"panorama", FitSide::height, 1920, 1080, 20000, 300, {0, 526, 1920, 28}},
        {"21:9 photo", FitSide::height, 1920, 1080, 5040, 2160, {0, 129, 1920, 822}},
        // The frame's own aspect, and a hair off it: stretched over the frame.
        {"16:9", FitSide::height, 1920, 1080, 1920, 1080, {0, 0, 1920, 1080}},
        {"5640 x 3172", FitSide::height, 1920, 1080, 5640, 3172, {0, 0, 1920, 1080}},
        {"1366 x 768", FitSide::height, 1920, 1080, 1366, 768, {0, 0, 1920, 1080}},
        {"3172 x 5640", FitSide::width, 1080, 1920, 3172, 5640, {0, 0, 1080, 1920}},
        // Exactly 1 % beyond the frame's aspect fills it; a pixel more does not.
        {"1 % wider", FitSide::height, 1920, 1080, 1616, 900, {0, 0, 1920, 1080}},
        {"over 1 % wider", FitSide::height, 1920, 1080, 1617, 900, {0, 6, 1920, 1068}},
        {"1 % taller", FitSide::width, 1080, 1920, 900, 1616, {0, 0, 1080, 1920}},
        {"over 1 % taller", FitSide::width, 1080, 1920, 900, 1617, {6, 0, 1068, 1920}},
        // Very thin pictures keep a row or a column; the products do not overflow.
        {"thin column", FitSide::width, 1080, 1920, 1, 5000, {539, 0, 1, 1920}},
        {"thin row", FitSide::height, 1920, 1080, 20000, 1, {0, 539, 1920, 1}},
        {"huge row", FitSide::height, 1920, 1080, 2000000000, 1, {0, 539, 1920, 1}},
        {"huge column", FitSide::width, 1080, 1920, 1, 2000000000, {539, 0, 1, 1920}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(foregroundBox(c.side, c.W, c.H, c.pw, c.ph), c.expected)
            << c.what << ": " << c.pw << " x " << c.ph << " in " << c.W << " x " << c.H;
    }
}

// The aspects' nearness is symmetric: the same for a picture and a frame both turned on their
// side, or with the picture and the frame swapped.
TEST(ForegroundBox, NearFrameAspectIsWithinOnePercentEitherWay)
{
    struct Case {
        int W, H, pw, ph;
        bool near;
    };
    const Case cases[] = {
        {100, 100, 100, 100, true},
        {100, 100, 101, 100, true},
        {100, 100, 102, 100, false},
        {1920, 1080, 1616, 900, true},
        {1920, 1080, 1617, 900, false},
        // Narrower: 1 % of the picture's aspect, the smaller one.
        {1920, 1080, 1585, 900, true},
        {1920, 1080, 1584, 900, false},
        {1920, 1080, 2000000000, 1125000000, true},
        {1920, 1080, 2000000000, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.pw) + " x " + std::to_string(c.ph) + " in " +
                     std::to_string(c.W) + " x " + std::to_string(c.H));
        EXPECT_EQ(nearFrameAspect(c.W, c.H, c.pw, c.ph), c.near);
        EXPECT_EQ(nearFrameAspect(c.H, c.W, c.ph, c.pw), c.near);
        EXPECT_EQ(nearFrameAspect(c.pw, c.ph, c.W, c.H), c.near);
    }
}

// Frames a tenth of 1080 x 1920 (108 x 192 and 192 x 108), with the same arithmetic, on
// real pixels: the foreground lands in the box and everything else is the blurred backdrop.
TEST(Fitting, PlacesTheForegroundOverTheBlurredBackdrop)
{
    struct Case {
        FitSide side;
        int pw, ph;
        ForegroundBox expected;
    };
    const Case cases[] = {
        {FitSide::width, 400, 300, {0, 55, 108, 81}},    // odd free space: 55 above, 56 below
        {FitSide::height, 300, 400, {55, 0, 81, 108}},   // bands left and right
        {FitSide::width, 1366, 768, {0, 66, 108, 60}},   // 60.72... truncated
        {FitSide::height, 720, 1280, {66, 0, 60, 108}},  // 60.75 truncated
        {FitSide::width, 1000, 3000, {22, 0, 64, 192}},  // taller than the frame: bands beside
        {FitSide::height, 400, 100, {0, 30, 192, 48}},   // wider than the frame: bands above
        {FitSide::width, 50, 50, {0, 42, 108, 108}},     // enlarged
        {FitSide::height, 400, 300, {24, 0, 144, 108}},
        {FitSide::width, 54, 96, {0, 0, 108, 192}},  // the frame's own aspect
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.pw) + " x " + std::to_string(c.ph));
        TempWorkFolder work;
        const cv::Mat source = borderedPicture(c.pw, c.ph);
        writePicture(work / "source.png", source);
        const int W = c.side == FitSide::width ? 108 : 192;
        const int H = c.side == FitSide::width ? 192 : 108;

        const cv::Mat picture = fitted(c.side, work / "source.png", W, H);

        ASSERT_EQ(picture.type(), CV_8UC3);
        ASSERT_EQ(picture.size(), cv::Size(W, H));
        EXPECT_TRUE(samePixels(picture, referenceFit(source, W, H, c.expected)));
        const ForegroundBox& box = c.expected;
        EXPECT_EQ(picture.at<cv::Vec3b>(box.y + box.height / 2, box.x + box.width / 2), kInner);
        // The foreground's first line is the source's border; the line before it, if any,
        // is backdrop, which the blur has turned towards the inner colour.
        const auto distance = [](cv::Vec3b a, cv::Vec3b b) { return cv::norm(a, b, cv::NORM_L1); };
        const bool rows = box.width == W;  // the foreground spans the frame's width
        const cv::Point edge = rows ? cv::Point(W / 2, box.y) : cv::Point(box.x, H / 2);
        EXPECT_LT(distance(picture.at<cv::Vec3b>(edge), kBorder), 60);
        if (box.x > 0 || box.y > 0) {
            const cv::Point before =
                rows ? cv::Point(W / 2, box.y - 1) : cv::Point(box.x - 1, H / 2);
            EXPECT_GT(distance(picture.at<cv::Vec3b>(before), kBorder), 200);
        }
    }
}

// The backdrop's blur is formed as sums of boxes; it must give OpenCV's pixels for any
// shape, pictures narrower or shorter than the kernel included, where the border reflects
// more than once.
TEST(BackdropBlur, GivesOpenCVsPixels)
{
    ASSERT_TRUE(backdropBlurIsOwn());
    const cv::Size sizes[] = {{1, 1},     {5, 1},     {1, 7},     {2, 300}, {300, 2},
                              {121, 121}, {240, 9},   {241, 242}, {36, 64}, {64, 36},
                              {108, 192}, {192, 108}, {500, 130}};
    unsigned seed = 1;
    for (const cv::Size size : sizes) {
        for (const int channels : {1, 3, 4}) {
            SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height) + " x " +
                         std::to_string(channels));
            cv::Mat picture = noisePicture(size.width, size.height, channels, seed++);
            cv::Mat expected;
            cv::GaussianBlur(picture, expected, cv::Size(0, 0), 40, 0);
            EXPECT_TRUE(samePixels(blurBackdrop(picture), expected));
        }
    }
}

// A photograph-sized case: noise with some structure, both orientations, with and without
// alpha, against the fitting done step by step with OpenCV's blur.
TEST(Fitting, MatchesTheStepByStepFittingOnALargerFrame)
{
    struct Case {
        FitSide side;
        int W, H, pw, ph, channels;
    };
    const Case cases[] = {
        {FitSide::width, 360, 640, 400, 300, 3},
        {FitSide::height, 640, 360, 300, 400, 4},
    };
    unsigned seed = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.pw) + " x " + std::to_string(c.ph));
        TempWorkFolder work;
        cv::Mat source = noisePicture(c.pw, c.ph, c.channels, seed++);
        cv::GaussianBlur(source, source, cv::Size(0, 0), 3);
        writePicture(work / "noise.png", source);

        const ForegroundBox box = foregroundBox(c.side, c.W, c.H, c.pw, c.ph);
        EXPECT_TRUE(samePixels(fitted(c.side, work / "noise.png", c.W, c.H),
                               referenceFit(source, c.W, c.H, box)));
    }
}

TEST(Fitting, AlphaIsDroppedAndColoursAreKeptAsStored)
{
    // Pure red whatever the alpha, fully transparent areas included.
    cv::Mat red(30, 40, CV_8UC4, cv::Scalar(0, 0, 255, 255));
    red(cv::Rect(0, 0, 20, 30)).setTo(cv::Scalar(0, 0, 255, 0));
    red(cv::Rect(20, 0, 10, 30)).setTo(cv::Scalar(0, 0, 255, 90));
    // Any colours under any alpha: backdrop and foreground use the stored colours.
    const cv::Mat mixed = noisePicture(50, 70, 4, 7);

    for (const FitSide side : {FitSide::width, FitSide::height}) {
        TempWorkFolder work;
        writePicture(work / "red.png", red);
        writePicture(work / "mixed.png", mixed);
        const int W = side == FitSide::width ? 108 : 192;
        const int H = side == FitSide::width ? 192 : 108;

        const cv::Mat fittedRed = fitted(side, work / "red.png", W, H);
        ASSERT_EQ(fittedRed.type(), CV_8UC3);
        EXPECT_TRUE(samePixels(fittedRed, cv::Mat(H, W, CV_8UC3, cv::Scalar(0, 0, 255))));
        EXPECT_TRUE(samePixels(fitted(side, work / "mixed.png", W, H),
                               referenceFit(mixed, W, H, foregroundBox(side, W, H, 50, 70))));
    }
}

constexpr std::size_t kAll = 1000;  // more pictures than any test's folder holds

TEST(FittingFolder, FitsEveryEntryUnderItsStemAndGivesThemInTheirOrder)
{
    TempWorkFolder work;
    fs::create_directory(work / "midpics");
    const fs::path pics = work / "我的图片";
    fs::create_directory(pics);
    writeSolidPicture(pics / "a.b.jpg", 40, 30, cv::Scalar(255, 0, 0));
    writeSolidPicture(pics / "风景.png", 30, 40, cv::Scalar(0, 255, 0));
    writeSolidPicture(pics / "tmp.png", 30, 30, cv::Scalar(0, 0, 255));
    fs::rename(pics / "tmp.png", pics / "noext");  // a picture without a picture extension

    const FittedFolder fitted = fitPictureFolder(pics.string(), kAll, 0, 36, 64, work.str(), {});

    EXPECT_EQ(fitted.frame, (FrameSize{64, 36}));
    const std::string midpics = (work / "midpics").string();
    EXPECT_EQ(fitted.pictures,
              (std::vector<std::string>{midpics + "/a.b.png", midpics + "/noext.png",
                                        midpics + "/风景.png"}));
    EXPECT_EQ(entryNames(work / "midpics"),
              (std::vector<std::string>{"a.b.png", "noext.png", "风景.png"}));
    for (const auto& name : entryNames(work / "midpics")) {
        EXPECT_EQ(readFitted(work / "midpics" / name).size(), cv::Size(64, 36)) << name;
    }
}

// Fewer pictures shown than listed: only the first by name are fitted, in the order of their
// own names, which is not always that of their stems ("IMG_1.n.png" sorts before "IMG_1.png").
TEST(FittingFolder, FitsOnlyTheFirstPicturesByTheirOwnNames)
{
    TempWorkFolder work;
    fs::create_directory(work / "midpics");
    const fs::path pics = work / "pics";
    fs::create_directory(pics);
    for (const char* name : {"party.old.jpg", "party.jpg", "IMG_1.n.jpg", "IMG_1.jpg", "z.png"}) {
        writeSolidPicture(pics / name, 8, 8, cv::Scalar(1, 2, 3));
    }
    const std::string midpics = (work / "midpics").string();

    const FittedFolder three = fitPictureFolder(pics.string(), 3, 1, 36, 64, work.str(), {});

    EXPECT_EQ(three.frame, (FrameSize{36, 64}));
    EXPECT_EQ(three.pictures,
              (std::vector<std::string>{midpics + "/IMG_1.png", midpics + "/IMG_1.n.png",
                                        midpics + "/party.png"}));
    EXPECT_EQ(entryNames(work / "midpics"),
              (std::vector<std::string>{"IMG_1.n.png", "IMG_1.png", "party.png"}));

    // None shown: nothing is fitted, yet the frame size stands.
    fs::remove_all(work / "midpics");
    fs::create_directory(work / "midpics");
    const FittedFolder none = fitPictureFolder(pics.string(), 0, 1, 36, 64, work.str(), {});
    EXPECT_EQ(none.frame, (FrameSize{36, 64}));
    EXPECT_TRUE(none.pictures.empty());
    EXPECT_TRUE(fs::is_empty(work / "midpics"));
}

TEST(FittingFolder, OfPicturesWithOneStemTheLastByNameStays)
{
    TempWorkFolder work;
    fs::create_directory(work / "midpics");
    fs::create_directory(work / "pics");
    // Name order: a.bmp, A.jpg, a.png, a.tif.
    writeSolidPicture(work / "pics" / "a.png", 36, 64, cv::Scalar(255, 0, 0));
    writeSolidPicture(work / "pics" / "a.tif", 36, 64, cv::Scalar(0, 255, 0));
    writeSolidPicture(work / "pics" / "a.bmp", 36, 64, cv::Scalar(0, 0, 255));
    writeSolidPicture(work / "pics" / "A.jpg", 36, 64, cv::Scalar(0, 0, 255));

    const FittedFolder fitted =
        fitPictureFolder((work / "pics").string(), kAll, 1, 36, 64, work.str(), {});

    ASSERT_EQ(entryNames(work / "midpics"), (std::vector<std::string>{"A.png", "a.png"}));
    EXPECT_EQ(readFitted(work / "midpics" / "a.png").at<cv::Vec3b>(10, 10), cv::Vec3b(0, 255, 0));
    const std::string midpics = (work / "midpics").string();
    EXPECT_EQ(fitted.pictures, (std::vector<std::string>{midpics + "/A.png", midpics + "/a.png"}));
}

TEST(PicturesToShow, TheLastOfEachStemInItsPlaceThenTheFirstOnes)
{
    const std::vector<std::string> listed = {"/p/a.bmp", "/p/A.jpg", "/p/a.png",  "/p/b",
                                             "/p/b.jpg", "/p/c.jpg", "/p/c.x.jpg"};
    EXPECT_EQ(
        picturesToShow(listed, 100),
        (std::vector<std::string>{"/p/A.jpg", "/p/a.png", "/p/b.jpg", "/p/c.jpg", "/p/c.x.jpg"}));
    EXPECT_EQ(picturesToShow(listed, 3),
              (std::vector<std::string>{"/p/A.jpg", "/p/a.png", "/p/b.jpg"}));
    EXPECT_EQ(picturesToShow(listed, 0), std::vector<std::string>{});
    EXPECT_EQ(picturesToShow({}, 5), std::vector<std::string>{});
}

// The header check refuses what the decoding would refuse, from the type and the first bytes,
// with the reason the decoding would give; what it passes, the decoding may still refuse.
TEST(PictureHeaderCheck, RefusesWhatTheDecodingRefusesWithItsReason)
{
    TempWorkFolder work;
    std::ofstream(work / "text.jpg") << "not a picture, whatever its name";
    std::ofstream(work / "empty.png");
    fs::create_directory(work / "folder.jpg");
    ASSERT_EQ(::mkfifo((work / "fifo.png").c_str(), 0600), 0);
    std::ofstream(work / "binary", std::ios::binary) << std::string("\x01\x02\x03\x04\x05", 5);
    std::ofstream(work / "tiny.png", std::ios::binary) << "\x89PN";  // a PNG signature begun
    std::vector<std::string> refused = {"text.jpg", "empty.png", "folder.jpg", "fifo.png",
                                        "binary",   "tiny.png",  "missing.jpg"};
    writeSolidPicture(work / "locked.png", 8, 8, cv::Scalar(1, 2, 3));
    fs::permissions(work / "locked.png", fs::perms::none);
    if (::access((work / "locked.png").c_str(), R_OK) != 0) {  // not when run as root
        refused.push_back("locked.png");
    }
    for (const std::string& name : refused) {
        SCOPED_TRACE(name);
        std::string checked = "passed";
        std::string decoded = "passed";
        try {
            checkPictureHeader((work / name).string());
        } catch (const std::runtime_error& failure) {
            checked = failure.what();
        }
        try {
            decodeUprightPicture((work / name).string());
        } catch (const std::runtime_error& failure) {
            decoded = failure.what();
        }
        EXPECT_NE(checked, "passed");
        EXPECT_EQ(checked, decoded);
        EXPECT_NE(checked.find((work / name).string() + ": "), std::string::npos) << checked;
    }

    // Pictures pass whatever their names; so does one cut off after its header.
    writeSolidPicture(work / "photo.jpg", 16, 8, cv::Scalar(1, 2, 3));
    fs::copy_file(work / "photo.jpg", work / "no extension");
    writePicture(work / "deep.tif", cv::Mat(8, 8, CV_16UC1, cv::Scalar(4000)));
    writePicture(work / "alpha.webp", cv::Mat(8, 8, CV_8UC4, cv::Scalar(1, 2, 3, 4)));
    writePicture(work / "grey.bmp", cv::Mat(8, 8, CV_8UC1, cv::Scalar(7)));
    std::vector<unsigned char> png;
    cv::imencode(".png", noisePicture(64, 64, 3, 5), png);
    std::ofstream(work / "cut.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), 60);
    for (const char* name :
         {"photo.jpg", "no extension", "deep.tif", "alpha.webp", "grey.bmp", "cut.png"}) {
        EXPECT_NO_THROW(checkPictureHeader((work / name).string())) << name;
    }
    EXPECT_THROW(decodeUprightPicture((work / "cut.png").string()), std::runtime_error);
}

TEST(FittingFolder, EmptyFolderGivesNoFrameSizeAndAMissingOneThrows)
{
    TempWorkFolder work;
    fs::create_directory(work / "midpics");
    fs::create_directory(work / "empty");
    fs::create_directory(work / "hidden only");
    std::ofstream(work / "hidden only" / ".DS_Store") << "Bud1";
    writeSolidPicture(work / "hidden only" / "._a.png", 8, 8, cv::Scalar(1, 2, 3));
    std::ofstream(work / "hidden only" / "Thumbs.db") << "not a picture";
    for (const char* folder : {"empty", "hidden only"}) {
        const FittedFolder fitted =
            fitPictureFolder((work / folder).string(), kAll, 1, 36, 64, work.str(), {});
        EXPECT_EQ(fitted.frame, std::nullopt) << folder;
        EXPECT_TRUE(fitted.pictures.empty()) << folder;
    }
    EXPECT_THROW(fitPictureFolder((work / "missing").string(), kAll, 1, 36, 64, work.str(), {}),
                 std::runtime_error);
    EXPECT_TRUE(fs::is_empty(work / "midpics"));
}

// Every entry is checked from its header before any picture is fitted: an entry that is no
// picture stops the fitting before the first picture, shown or not. An entry whose header is
// fine stops it only when it is shown and cannot be fitted, after the pictures before it.
TEST(FittingFolder, StopsAtTheFirstEntryThatCannotBeFitted)
{
    struct Case {
        std::string kind;
        int colorx;
        std::function<void(const fs::path& entry, const fs::path& midpics)> spoil;
        bool headerFine;
    };
    const Case cases[] = {
        {"text file", 1,
         [](const fs::path& e, const fs::path&) {
             std::ofstream(e, std::ios::trunc) << "not a picture";
         },
         false},
        {"empty file", 1,
         [](const fs::path& e, const fs::path&) { std::ofstream(e, std::ios::trunc); }, false},
        {"fifo", 1,
         [](const fs::path& e, const fs::path&) {
             fs::remove(e);
             ASSERT_EQ(::mkfifo(e.c_str(), 0600), 0);
         },
         false},
        {"picture damaged after its header", 0,
         [](const fs::path& e, const fs::path&) {
             std::vector<unsigned char> png;
             cv::imencode(".png", cv::Mat(64, 36, CV_8UC3, cv::Scalar(1, 2, 3)), png);
             png.resize(60);
             std::ofstream(e, std::ios::trunc | std::ios::binary)
                 .write(reinterpret_cast<const char*>(png.data()), 60);
         },
         true},
        {"fitted picture cannot be written", 1,
         [](const fs::path& e, const fs::path& midpics) {
             fs::create_directory(midpics / (pictureStem(e.string()) + ".png"));
         },
         true},
    };
    for (const auto& c : cases) {
        for (const std::size_t shown : {std::size_t{2}, kAll}) {
            SCOPED_TRACE(c.kind + ", shown at most " + std::to_string(shown));
            TempWorkFolder work;
            fs::create_directory(work / "midpics");
            const fs::path pics = work / "pics";
            fs::create_directory(pics);
            for (int i = 0; i < 5; ++i) {
                writeSolidPicture(pics / ("p" + std::to_string(i) + ".png"), 36, 64,
                                  cv::Scalar(40 * i, 0, 0));
            }
            // Listed by name: p0.png to p4.png; p2.png is the third, not shown when two are.
            const std::string badName = "p2.png";
            c.spoil(pics / badName, work / "midpics");
            const bool stops = !c.headerFine || shown > 2;

            std::vector<std::string> expected;
            try {
                const FittedFolder fitted =
                    fitPictureFolder(pics.string(), shown, c.colorx, 36, 64, work.str(), {});
                EXPECT_FALSE(stops) << "no failure";
                expected = {"p0.png", "p1.png"};
                EXPECT_EQ(fitted.pictures.size(), 2u);
            } catch (const std::runtime_error& failure) {
                EXPECT_TRUE(stops) << failure.what();
                EXPECT_NE(std::string(failure.what()).find(badName), std::string::npos)
                    << failure.what();
                if (c.headerFine) {
                    expected = {"p0.png", "p1.png"};  // fitted before it
                }
            }
            if (c.kind == "fitted picture cannot be written") {
                expected.push_back(pictureStem(badName) + ".png");  // the folder in the way
            }
            EXPECT_EQ(entryNames(work / "midpics"), expected);
        }
    }
}

TEST(FittingFolder, AStopRequestEndsTheFittingBeforeAnyPicture)
{
    TempWorkFolder work;
    fs::create_directory(work / "midpics");
    fs::create_directory(work / "pics");
    writeSolidPicture(work / "pics" / "a.png", 36, 64, cv::Scalar(1, 2, 3));
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(
        fitPictureFolder((work / "pics").string(), kAll, 1, 36, 64, work.str(), stop.get_token()),
        JobCancelled);
    EXPECT_TRUE(fs::is_empty(work / "midpics"));
}

TEST(FittingFolder, AMissingMidpicsFolderFailsNamingTheFittedPicture)
{
    TempWorkFolder work;
    fs::create_directory(work / "pics");
    writeSolidPicture(work / "pics" / "a.png", 36, 64, cv::Scalar(1, 2, 3));
    try {
        fitPictureFolder((work / "pics").string(), kAll, 1, 36, 64, work.str(), {});
        FAIL() << "no failure";
    } catch (const std::runtime_error& failure) {
        EXPECT_NE(std::string(failure.what()).find("midpics/a.png"), std::string::npos)
            << failure.what();
    }
}

// One JPEG per orientation tag, each storing the same upright picture the way the tag says
// (turned, mirrored or both): every one is fitted as its upright pixels would be, in the
// upright picture's size and layout.
TEST(Fitting, EveryOrientationTagIsTurnedUpright)
{
    // Upright: 48 x 32, quadrants red, green / blue, white (BGR below), so that any turn or
    // mirror moves a colour; a portrait frame fitted to the width shows backdrop bands.
    const cv::Scalar quadrants[] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {255, 255, 255}};
    cv::Mat upright(32, 48, CV_8UC3);
    for (int q = 0; q < 4; ++q) {
        upright(cv::Rect(q % 2 * 24, q / 2 * 16, 24, 16)).setTo(quadrants[q]);
    }
    const int W = 108;
    const int H = 192;
    const ForegroundBox box = foregroundBox(FitSide::width, W, H, 48, 32);  // 108 x 72
    for (int tag = 1; tag <= 8; ++tag) {
        SCOPED_TRACE("orientation " + std::to_string(tag));
        TempWorkFolder work;
        const std::vector<unsigned char> jpeg = jpegWithOrientation(storedFor(upright, tag), tag);
        std::ofstream(work / "tagged.jpg", std::ios::binary)
            .write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size()));
        // The stored pixels as OpenCV decodes them, turned upright by the tag's definition.
        const cv::Mat uprightPixels = uprightOf(cv::imdecode(jpeg, cv::IMREAD_UNCHANGED), tag);
        writePicture(work / "upright.png", uprightPixels);

        const cv::Mat picture = fitted(FitSide::width, work / "tagged.jpg", W, H);

        ASSERT_EQ(picture.size(), cv::Size(W, H));
        EXPECT_TRUE(samePixels(picture, fitted(FitSide::width, work / "upright.png", W, H)));
        for (int q = 0; q < 4; ++q) {
            const cv::Point centre(box.x + box.width * (1 + 2 * (q % 2)) / 4,
                                   box.y + box.height * (1 + 2 * (q / 2)) / 4);
            const cv::Vec3b shown = picture.at<cv::Vec3b>(centre);
            const cv::Scalar expected = quadrants[q];
            EXPECT_LT(cv::norm(cv::Vec3d(shown[0], shown[1], shown[2]),
                               cv::Vec3d(expected[0], expected[1], expected[2]), cv::NORM_INF),
                      8)
                << "quadrant " << q;
        }
    }
}

// Where Qt's TIFF plugin is installed, Qt's reader reads a TIFF's orientation tag too, while
// OpenCV turns a TIFF upright itself: every tag is applied once, at 8 and at 16 bits, and the
// header names the tag's turn as Qt names a JPEG's, of the picture as stored.
TEST(Fitting, AnOrientedTiffIsTurnedUprightOnceWhereQtReadsTiffsToo)
{
    if (!QImageReader::supportedImageFormats().contains("tiff")) {
        GTEST_SKIP() << "Qt's TIFF plugin (qt6-image-formats-plugins) is not installed, so the "
                        "case it makes cannot arise here";
    }
    const cv::Scalar quadrants[] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {255, 255, 255}};
    cv::Mat upright(32, 48, CV_8UC3);
    for (int q = 0; q < 4; ++q) {
        upright(cv::Rect(q % 2 * 24, q / 2 * 16, 24, 16)).setTo(quadrants[q]);
    }
    cv::Mat deepUpright;
    upright.convertTo(deepUpright, CV_16U, 257);
    const int W = 108;
    const int H = 192;
    for (const cv::Mat& picture : {upright, deepUpright}) {
        for (int tag = 1; tag <= 8; ++tag) {
            SCOPED_TRACE(
                (picture.depth() == CV_8U ? "8 bits, orientation " : "16 bits, orientation ") +
                std::to_string(tag));
            TempWorkFolder work;
            writeTaggedTiff(work / "tagged.tif", storedFor(picture, tag), tag);
            writePicture(work / "upright.png", picture);

            const PictureHeader header = readPictureFile((work / "tagged.tif").string()).header;
            EXPECT_EQ(header.size, tag >= 5 ? QSize(32, 48) : QSize(48, 32));
            EXPECT_EQ(header.orientation,
                      readPictureHeader(jpegWithOrientation(upright, tag)).orientation);
            EXPECT_TRUE(samePixels(fitted(FitSide::width, work / "tagged.tif", W, H),
                                   fitted(FitSide::width, work / "upright.png", W, H)));
        }
    }
}

// Grey, grey with alpha, 16-bit and floating-point pictures are fitted exactly as the 8-bit
// colour pictures of the same content, and a strip whose computed side truncates to 0 gets
// a foreground 1 pixel across.
TEST(Fitting, PicturesOfEveryKindThatDecodesAreFitted)
{
    const auto smoothNoise = [](int type, double top, unsigned seed) {
        cv::Mat picture(90, 70, type);
        cv::theRNG().state = seed;
        cv::randu(picture, cv::Scalar::all(0), cv::Scalar::all(top));
        cv::GaussianBlur(picture, picture, cv::Size(0, 0), 2);
        return picture;
    };
    const auto grey3 = [](const cv::Mat& grey) {
        cv::Mat colour;
        cv::cvtColor(grey, colour, cv::COLOR_GRAY2BGR);
        return colour;
    };
    const auto scaled = [](const cv::Mat& picture, double scale) {
        cv::Mat eightBit;
        picture.convertTo(eightBit, CV_8U, scale);
        return eightBit;
    };
    const auto decoded = [](const fs::path& file) {
        return cv::imread(file.string(), cv::IMREAD_UNCHANGED);
    };
    struct Case {
        std::string name;
        std::function<void(const fs::path&)> write;
        std::function<cv::Mat(const fs::path&)> equivalent;  // from the written file
    };
    const Case cases[] = {
        {"grey.png", [&](const fs::path& f) { writePicture(f, smoothNoise(CV_8UC1, 256, 1)); },
         [&](const fs::path& f) { return grey3(decoded(f)); }},
        {"grey alpha.png",
         [&](const fs::path& f) { writeGreyAlphaPng(f, smoothNoise(CV_8UC2, 256, 2)); },
         [&](const fs::path&) {
             cv::Mat grey;
             cv::extractChannel(smoothNoise(CV_8UC2, 256, 2), grey, 0);
             return grey3(grey);
         }},
        {"grey 16.png",
         [&](const fs::path& f) { writePicture(f, smoothNoise(CV_16UC1, 65536, 3)); },
         [&](const fs::path& f) { return grey3(scaled(decoded(f), 1.0 / 257)); }},
        {"colour 16.png",
         [&](const fs::path& f) { writePicture(f, smoothNoise(CV_16UC3, 65536, 4)); },
         [&](const fs::path& f) { return scaled(decoded(f), 1.0 / 257); }},
        {"colour alpha 16.png",
         [&](const fs::path& f) { writePicture(f, smoothNoise(CV_16UC4, 65536, 5)); },
         [&](const fs::path& f) { return scaled(decoded(f), 1.0 / 257); }},
        {"colour 16.tif",
         [&](const fs::path& f) { writePicture(f, smoothNoise(CV_16UC3, 65536, 6)); },
         [&](const fs::path& f) { return scaled(decoded(f), 1.0 / 257); }},
        {"float.tif", [&](const fs::path& f) { writePicture(f, smoothNoise(CV_32FC3, 1.0, 7)); },
         [&](const fs::path& f) { return scaled(decoded(f), 255); }},
    };
    for (const FitSide side : {FitSide::width, FitSide::height}) {
        const int W = side == FitSide::width ? 108 : 192;
        const int H = side == FitSide::width ? 192 : 108;
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            TempWorkFolder work;
            c.write(work / c.name);
            const cv::Mat equivalent = c.equivalent(work / c.name);
            ASSERT_EQ(equivalent.depth(), CV_8U);
            writePicture(work / "equivalent.png", equivalent);

            const cv::Mat picture = fitted(side, work / c.name, W, H);

            ASSERT_EQ(picture.type(), CV_8UC3);
            EXPECT_TRUE(samePixels(picture, fitted(side, work / "equivalent.png", W, H)));
        }
    }

    // Strips: 5000 x 1 in portrait (height 108 * 1 / 5000) and 1 x 5000 in landscape.
    struct Strip {
        FitSide side;
        int pw, ph;
        ForegroundBox expected;
    };
    for (const Strip strip : {Strip{FitSide::width, 5000, 1, {0, 95, 108, 1}},
                              Strip{FitSide::height, 1, 5000, {95, 0, 1, 108}}}) {
        SCOPED_TRACE(std::to_string(strip.pw) + " x " + std::to_string(strip.ph));
        TempWorkFolder work;
        const cv::Mat source = noisePicture(strip.pw, strip.ph, 3, 8);
        writePicture(work / "strip.png", source);
        const int W = strip.side == FitSide::width ? 108 : 192;
        const int H = strip.side == FitSide::width ? 192 : 108;
        ASSERT_EQ(foregroundBox(strip.side, W, H, strip.pw, strip.ph), strip.expected);

        EXPECT_TRUE(samePixels(fitted(strip.side, work / "strip.png", W, H),
                               referenceFit(source, W, H, strip.expected)));
    }
}
