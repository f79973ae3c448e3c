// SPDX-License-Identifier: GPL-3.0-or-later

#include "pictures/stored_png.h"

#include <opencv2/imgcodecs.hpp>

#include <gtest/gtest.h>

namespace {

cv::Mat noise(int width, int height, unsigned seed)
{
    cv::Mat picture(height, width, CV_8UC3);
    cv::RNG(seed).fill(picture, cv::RNG::UNIFORM, 0, 256);
    return picture;
}

// The bytes of rows of RGB samples, each after its filter byte, with no compression.
std::size_t storedBytes(const cv::Mat& picture)
{
    return picture.total() * 3 + static_cast<std::size_t>(picture.rows);
}

}  // namespace

// Any PNG reader gives back the pixels exactly, blue, green and red in their places, of
// pictures of one pixel, of odd sizes, of more bytes than a stored block holds, and of a view
// into a larger picture, whose rows are not next to each other.
TEST(StoredPng, GivesBackThePixelsOfEveryShape)
{
    const cv::Mat large = noise(701, 97, 3);
    const cv::Mat pictures[] = {
        noise(1, 1, 1),
        noise(3, 2, 2),
        large,
        large(cv::Rect(5, 7, 301, 60)),
        cv::Mat(4, 5, CV_8UC3, cv::Scalar(255, 0, 0)),  // pure blue
    };
    for (const cv::Mat& picture : pictures) {
        SCOPED_TRACE(std::to_string(picture.cols) + " x " + std::to_string(picture.rows));
        const std::vector<unsigned char> png = storedPng(picture);
        const cv::Mat decoded = cv::imdecode(png, cv::IMREAD_UNCHANGED);
        ASSERT_EQ(decoded.type(), CV_8UC3);
        ASSERT_EQ(decoded.size(), picture.size());
        EXPECT_EQ(cv::norm(decoded, picture, cv::NORM_INF), 0);
        // Stored: nothing is compressed, even of a picture of one colour.
        EXPECT_GT(png.size(), storedBytes(picture));
    }
}
