// SPDX-License-Identifier: GPL-3.0-or-later

#include <atomic>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "pictures/decoding_cost.h"
#include "pictures/fitting.h"
#include "pictures/fitting_folder.h"
#include "pictures/memory_budget.h"
#include "pictures/picture_decoding.h"
#include "pictures/picture_header.h"
#include "support/tagged_pictures.h"
#include "support/temp_work_folder.h"

namespace fs = std::filesystem;

namespace {

// Smooth noise, so that a reduced decoding differs from the full one only in its detail.
cv::Mat smoothPicture(int width, int height, int type, unsigned seed)
{
    cv::Mat picture(height, width, type);
    cv::theRNG().state = seed;
    cv::randu(picture, cv::Scalar::all(0),
              cv::Scalar::all(CV_MAT_DEPTH(type) == CV_16U ? 65536 : 256));
    cv::GaussianBlur(picture, picture, cv::Size(0, 0), 6);
    return picture;
}

std::vector<unsigned char> encoded(const char* ext, const cv::Mat& picture)
{
    std::vector<unsigned char> bytes;
    EXPECT_TRUE(cv::imencode(ext, picture, bytes)) << ext;
    return bytes;
}

void writeBytes(const fs::path& file, const std::vector<unsigned char>& bytes, std::size_t count)
{
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(count));
}

void writeBytes(const fs::path& file, const std::vector<unsigned char>& bytes)
{
    writeBytes(file, bytes, bytes.size());
}

// The fitting done step by step, as the job does it on pictures within the budget, with the
// foreground placed at the given box.
cv::Mat referenceFit(const cv::Mat& colour, int W, int H, const ForegroundBox& box)
{
    cv::Mat backdrop;
    cv::Mat canvas;
    cv::resize(colour, backdrop, cv::Size(W, H));
    cv::GaussianBlur(backdrop, canvas, cv::Size(0, 0), 40, 0);
    cv::resize(colour, canvas(cv::Rect(box.x, box.y, box.width, box.height)),
               cv::Size(box.width, box.height));
    return canvas;
}

bool samePixels(const cv::Mat& a, const cv::Mat& b)
{
    return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}

cv::Mat fitted(const fs::path& picture, FitSide side, int W, int H, MemoryBudget& budget)
{
    return cv::imdecode(fitPictureToPng(picture.string(), side, W, H, budget),
                        cv::IMREAD_UNCHANGED);
}

}  // namespace

// A JPEG whose fitting would pass the budget is decoded by OpenCV's reduced read of the
// smallest reduction that keeps within it, turned upright by its tag, and placed where the
// picture at full size would be (the box of the reduced size differs by a pixel here).
TEST(FittingWithinBudget, AJpegOverTheBudgetIsDecodedReducedAndPlacedAsAtFullSize)
{
    struct Case {
        std::string what;
        int tag;  // orientation tag, 0 for none
        bool grey;
        FitSide side;
        int reduction;
    };
    const Case cases[] = {
        {"colour, portrait", 0, false, FitSide::width, 2},
        {"colour, turned by its tag, landscape", 6, false, FitSide::height, 2},
        {"colour, mirrored and turned, portrait", 5, false, FitSide::width, 4},
        {"grey, portrait", 0, true, FitSide::width, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempWorkFolder work;
        const int W = c.side == FitSide::width ? 108 : 192;
        const int H = c.side == FitSide::width ? 192 : 108;
        // Upright 642 x 481 (or 481 x 642 when turned), whose reduced box is a pixel off.
        const bool turned = c.tag >= 5;
        const cv::Size upright = turned ? cv::Size(481, 642) : cv::Size(642, 481);
        const cv::Mat picture =
            smoothPicture(upright.width, upright.height, c.grey ? CV_8UC1 : CV_8UC3, 11);
        const std::vector<unsigned char> jpeg =
            c.tag == 0 ? encoded(".jpg", picture)
                       : jpegWithOrientation(storedFor(picture, c.tag), c.tag);
        writeBytes(work / "big.jpg", jpeg);

        // A budget just large enough for the chosen reduction.
        const PictureHeader header = readPictureHeader(jpeg);
        const std::size_t budgetBytes = fittingPeakBytes(header, jpeg.size(), c.reduction, {W, H});
        ASSERT_EQ(planDecoding(header, jpeg.size(), {W, H}, budgetBytes).reduction, c.reduction);
        MemoryBudget budget(budgetBytes);

        const cv::Mat result = fitted(work / "big.jpg", c.side, W, H, budget);

        const int flags = (c.grey ? (c.reduction == 2 ? cv::IMREAD_REDUCED_GRAYSCALE_2
                                                      : cv::IMREAD_REDUCED_GRAYSCALE_4)
                                  : (c.reduction == 2 ? cv::IMREAD_REDUCED_COLOR_2
                                                      : cv::IMREAD_REDUCED_COLOR_4)) |
                          cv::IMREAD_IGNORE_ORIENTATION;
        cv::Mat reduced = cv::imdecode(jpeg, flags);
        const int r = c.reduction;
        ASSERT_EQ(reduced.size(), cv::Size((642 + r - 1) / r, (481 + r - 1) / r));  // as stored
        if (c.tag != 0) {
            reduced = uprightOf(reduced, c.tag);
        }
        if (c.grey) {
            cv::cvtColor(reduced, reduced, cv::COLOR_GRAY2BGR);
        }
        const ForegroundBox box = foregroundBox(c.side, W, H, upright.width, upright.height);
        ASSERT_NE(box, foregroundBox(c.side, W, H, reduced.cols, reduced.rows));
        EXPECT_TRUE(samePixels(result, referenceFit(reduced, W, H, box)));

        // Much as the picture at full size is fitted.
        cv::Mat difference;
        cv::absdiff(result,
                    cv::imdecode(fitPictureToPng((work / "big.jpg").string(), c.side, W, H),
                                 cv::IMREAD_UNCHANGED),
                    difference);
        EXPECT_LT(cv::mean(difference)[0], 3.0);
        EXPECT_EQ(budget.mostReserved(), budgetBytes);
    }
}

// Any other picture that would pass the budget is refused from its header, before it is
// decoded: a PNG cut after its header gives the size, not that it cannot be decoded. In a
// folder it stops the fitting as any picture that cannot be fitted, after the pictures before.
TEST(FittingWithinBudget, AnotherPictureOverTheBudgetIsRefusedBeforeItIsDecoded)
{
    TempWorkFolder work;
    const std::vector<unsigned char> png =
        encoded(".png", cv::Mat(400, 600, CV_16UC3, cv::Scalar(1000, 20000, 40000)));
    writeBytes(work / "cut.png", png, 60);
    // The 16-bit and 8-bit copies, and the codecs' working memory: 6.1 MB.
    const std::size_t estimate = std::size_t{600} * 400 * (6 + 3) + kCodecWorkingBytes;
    MemoryBudget small(5 << 20);
    MemoryBudget enough(estimate);

    const auto reason = [&](const fs::path& file, MemoryBudget& budget) -> std::string {
        try {
            fitPictureToPng(file.string(), FitSide::width, 36, 64, budget);
        } catch (const std::runtime_error& failure) {
            return failure.what();
        }
        return "fitted";
    };
    EXPECT_EQ(reason(work / "cut.png", small),
              "cannot fit the picture " + (work / "cut.png").string() +
                  ": it is 600 x 400 pixels, and fitting it would take about 6.1 MB, more than "
                  "the 5.0 MB a picture may take: it is too large to fit in memory");
    EXPECT_NE(reason(work / "cut.png", enough).find("not a picture that can be decoded"),
              std::string::npos);

    fs::create_directory(work / "midpics");
    fs::create_directory(work / "pics");
    writeSolidPicture(work / "pics" / "a.png", 36, 64, cv::Scalar(1, 2, 3));
    writeBytes(work / "pics" / "b.png", png);
    writeSolidPicture(work / "pics" / "c.png", 36, 64, cv::Scalar(1, 2, 3));
    try {
        fitPictureFolder((work / "pics").string(), 1000, 1, 36, 64, work.str(), {}, small);
        FAIL() << "no failure";
    } catch (const std::runtime_error& failure) {
        const std::string what = failure.what();
        EXPECT_NE(what.find("b.png: it is 600 x 400 pixels"), std::string::npos) << what;
        EXPECT_NE(what.find("too large to fit in memory"), std::string::npos) << what;
    }
    EXPECT_EQ(entryNames(work / "midpics"), std::vector<std::string>{"a.png"});

    // Within the budget it is fitted as ever.
    fs::remove(work / "midpics" / "a.png");
    EXPECT_EQ(fitPictureFolder((work / "pics").string(), 1000, 1, 36, 64, work.str(), {}, enough)
                  .pictures.size(),
              3u);
}

// TIFF and WebP, whose headers Qt's readers here do not know, are measured from their headers
// too: refused with their size before they are decoded. The TIFF's directory lies after its
// pixels, beyond the first bytes read.
TEST(FittingWithinBudget, TiffAndWebpSizesComeFromTheirHeaders)
{
    TempWorkFolder work;
    cv::Mat noise(1000, 1200, CV_16UC3);
    cv::randu(noise, cv::Scalar::all(0), cv::Scalar::all(65536));
    cv::Mat photo(900, 1100, CV_8UC4, cv::Scalar(10, 200, 30, 128));
    const struct {
        const char* name;
        const cv::Mat& picture;
        QImage::Format pixels;
    } cases[] = {
        {"scan.tiff", noise, QImage::Format_RGBX64},
        {"photo.webp", photo, QImage::Format_ARGB32},
    };
    MemoryBudget small(6 << 20);
    for (const auto& c : cases) {
        const fs::path file = work / c.name;
        ASSERT_TRUE(cv::imwrite(file.string(), c.picture)) << c.name;
        const PictureHeader header = readPictureFile(file.string()).header;
        EXPECT_EQ(header.size, QSize(c.picture.cols, c.picture.rows)) << c.name;
        EXPECT_EQ(header.pixelFormat, c.pixels) << c.name;
        try {
            fitPictureToPng(file.string(), FitSide::width, 36, 64, small);
            ADD_FAILURE() << c.name << " was fitted";
        } catch (const std::runtime_error& refusal) {
            const std::string size =
                std::to_string(c.picture.cols) + " x " + std::to_string(c.picture.rows);
            EXPECT_NE(std::string(refusal.what()).find("it is " + size + " pixels"),
                      std::string::npos)
                << refusal.what();
        }
    }
    ASSERT_GT(fs::file_size(work / "scan.tiff"), kHeaderBytes);
}

// The pictures of a folder are fitted side by side only as far as their reservations fit in
// the job's budget: a fitting waits while others hold what it needs.
TEST(FittingWithinBudget, FittingsSideBySideWaitForTheirMemory)
{
    TempWorkFolder work;
    fs::create_directory(work / "midpics");
    fs::create_directory(work / "pics");
    writeSolidPicture(work / "pics" / "a.png", 360, 640, cv::Scalar(1, 2, 3));
    writeSolidPicture(work / "pics" / "b.png", 640, 360, cv::Scalar(4, 5, 6));
    const std::size_t total = 16 << 20;  // room for both side by side
    MemoryBudget budget(total);
    auto heldElsewhere = budget.reserve(total - 1000);

    std::atomic<bool> done = false;
    std::string failure;
    std::thread fitting([&] {
        try {
            fitPictureFolder((work / "pics").string(), 1000, 1, 36, 64, work.str(), {}, budget);
        } catch (const std::exception& error) {
            failure = error.what();
        }
        done = true;
    });
    while (budget.waiting() == 0 && !done) {
        std::this_thread::yield();
    }
    EXPECT_FALSE(done);
    EXPECT_TRUE(fs::is_empty(work / "midpics"));

    heldElsewhere = {};
    fitting.join();
    EXPECT_EQ(failure, "");
    EXPECT_EQ(entryNames(work / "midpics"), (std::vector<std::string>{"a.png", "b.png"}));
    // Each picture reserved its estimate, at least its decoded pixels.
    EXPECT_GE(budget.mostReserved(), std::size_t{360} * 640 * 3 + kCodecWorkingBytes);
}
