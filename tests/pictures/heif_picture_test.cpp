// SPDX-License-Identifier: GPL-3.0-or-later

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "pictures/decoding_cost.h"
#include "pictures/fitting.h"
#include "pictures/memory_budget.h"
#include "pictures/picture_decoding.h"
#include "support/heif_files.h"
#include "support/tagged_pictures.h"
#include "support/temp_work_folder.h"

namespace fs = std::filesystem;

namespace {

// Four quadrants of distinct colours, so that any turn or mirror shows.
cv::Mat quadrants(int width, int height, int type = CV_8UC3)
{
    const double top = CV_MAT_DEPTH(type) == CV_16U ? 1023 : 255;
    cv::Mat picture(height, width, type, cv::Scalar::all(top));
    picture(cv::Rect(0, 0, width / 2, height / 2)).setTo(cv::Scalar(0, 0, top, top));
    picture(cv::Rect(width / 2, 0, width - width / 2, height / 2))
        .setTo(cv::Scalar(0, top, 0, top));
    picture(cv::Rect(0, height / 2, width / 2, height - height / 2))
        .setTo(cv::Scalar(top, 0, 0, top));
    return picture;
}

// The mean colour of each quadrant of an 8-bit picture, as one row of four points.
cv::Mat quadrantMeans(const cv::Mat& picture)
{
    const int w = picture.cols;
    const int h = picture.rows;
    cv::Mat means(1, 4, CV_64FC4);
    const cv::Rect boxes[] = {{w / 8, h / 8, w / 4, h / 4},
                              {w * 5 / 8, h / 8, w / 4, h / 4},
                              {w / 8, h * 5 / 8, w / 4, h / 4},
                              {w * 5 / 8, h * 5 / 8, w / 4, h / 4}};
    for (int i = 0; i < 4; ++i) {
        means.at<cv::Vec4d>(0, i) = cv::mean(picture(boxes[i]));
    }
    return means;
}

double largestDifference(const cv::Mat& a, const cv::Mat& b)
{
    return cv::norm(a, b, cv::NORM_INF);
}

std::string fileText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class HeifPictureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!canWriteHeif(heif_compression_HEVC)) {
            GTEST_SKIP() << "libheif here has no HEVC encoder";
        }
    }
    TempWorkFolder work;
};

// A phone's portrait photo: coded on its side, turned by the file's own rotation, with an
// EXIF orientation that describes the coded picture. Only the file's rotation is applied.
TEST_F(HeifPictureTest, IsUprightByItsOwnRotationAndNeverTurnedByExif)
{
    const cv::Mat upright = quadrants(64, 96);
    const cv::Mat coded = storedFor(upright, 6);  // a quarter turn clockwise shows it upright
    const fs::path file = work.path() / "portrait.heic";
    writeHeif(file, coded, {heif_compression_HEVC, heif_orientation_rotate_90_cw, 3});

    const PictureFile header = readPictureFile(file.string());
    EXPECT_EQ(header.header.format, "heif");
    EXPECT_EQ(header.header.size, QSize(64, 96));
    EXPECT_EQ(header.header.orientation, QImageIOHandler::TransformationNone);
    EXPECT_NO_THROW(checkPictureHeader(file.string()));

    const cv::Mat decoded = decodeUprightPicture(file.string());
    ASSERT_EQ(decoded.size(), upright.size());
    ASSERT_EQ(decoded.type(), CV_8UC3);
    EXPECT_LT(largestDifference(quadrantMeans(decoded), quadrantMeans(upright)), 12);
}

// Phones store photos as grids of tiles; libheif's encoder here writes a picture whose size
// its coding cannot take as a grid (of one tile) cropped to that size.
TEST_F(HeifPictureTest, AGridPictureIsDecodedWhole)
{
    const cv::Mat picture = quadrants(99, 67);
    const fs::path file = work.path() / "grid.heic";
    writeHeif(file, picture);
    ASSERT_NE(fileText(file).find("grid"), std::string::npos) << "no grid item was written";

    const cv::Mat decoded = decodeUprightPicture(file.string());
    ASSERT_EQ(decoded.size(), picture.size());
    EXPECT_LT(largestDifference(quadrantMeans(decoded), quadrantMeans(picture)), 12);
}

// AVIF with alpha, and HEIC of 10 bits: alpha kept as PNG's is, samples brought to 8 bits as
// 16-bit ones are.
TEST_F(HeifPictureTest, AlphaAndDeepSamplesAreTakenAsPngsAre)
{
    struct Case {
        const char* name;
        heif_compression_format compression;
        int type;
        int channels;
    };
    const Case cases[] = {
        {"alpha.avif", heif_compression_AV1, CV_8UC4, 4},
        {"deep.heic", heif_compression_HEVC, CV_16UC3, 3},
    };
    for (const Case& c : cases) {
        if (!canWriteHeif(c.compression)) {
            ADD_FAILURE() << "libheif here cannot write " << c.name;
            continue;
        }
        cv::Mat picture = quadrants(64, 48, c.type);
        if (c.channels == 4) {  // the lower half half transparent
            cv::Mat alpha(picture.size(), CV_8UC1, cv::Scalar(255));
            alpha.rowRange(24, 48).setTo(128);
            cv::insertChannel(alpha, picture, 3);
        }
        const fs::path file = work.path() / c.name;
        writeHeif(file, picture, {c.compression, heif_orientation_normal, 0, 100});
        const cv::Mat decoded = decodeUprightPicture(file.string());
        ASSERT_EQ(decoded.type(), CV_MAKETYPE(CV_8U, c.channels)) << c.name;
        cv::Mat expected = picture;
        if (picture.depth() == CV_16U) {
            picture.convertTo(expected, CV_8U, 255.0 / 1023);
        }
        EXPECT_LT(largestDifference(quadrantMeans(decoded), quadrantMeans(expected)), 12) << c.name;
        if (c.channels == 4) {
            cv::Mat alpha;
            cv::extractChannel(decoded, alpha, 3);
            EXPECT_NEAR(cv::mean(alpha.rowRange(0, 20))[0], 255, 3) << c.name;
            EXPECT_NEAR(cv::mean(alpha.rowRange(28, 48))[0], 128, 3) << c.name;
        }
    }
}

// The size comes from the header: a HEIC photo whose fitting would pass the budget is refused
// with its size before it is decoded.
TEST_F(HeifPictureTest, APictureLargerThanTheBudgetIsRefusedWithItsSize)
{
    const fs::path file = work.path() / "large.heic";
    writeHeif(file, quadrants(640, 480));
    MemoryBudget small(2 << 20);
    try {
        fitPictureToPng(file.string(), FitSide::width, 108, 192, small);
        FAIL() << "the picture was fitted";
    } catch (const std::runtime_error& refusal) {
        EXPECT_NE(std::string(refusal.what()).find("640 x 480 pixels"), std::string::npos)
            << refusal.what();
    }
    MemoryBudget enough(kFittingMemoryBudget);
    EXPECT_FALSE(fitPictureToPng(file.string(), FitSide::width, 108, 192, enough).empty());
}

}  // namespace
