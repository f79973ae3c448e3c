// SPDX-License-Identifier: GPL-3.0-or-later

#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include "pictures/template_size.h"
#include "support/tagged_pictures.h"
#include "support/temp_work_folder.h"

namespace fs = std::filesystem;

namespace {

// The extension alone chooses the encoding, so a JPEG can be written under a PNG's name. By
// default all bytes are kept; a smaller number cuts the file short. A failed ASSERT here returns
// from this function only, and the calling test runs on.
void writeEncoded(const fs::path& file, const char* extension, const cv::Mat& picture,
                  std::size_t keepBytes = SIZE_MAX)
{
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(cv::imencode(extension, picture, bytes));
    // The smaller of the two is taken because resize also grows: with the default of SIZE_MAX it
    // would ask for an impossible size.
    bytes.resize(std::min(bytes.size(), keepBytes));
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A 36 x 64 PNG of noise cut off halfway through its pixel data: OpenCV cannot decode it.
void writeHalfPng(const fs::path& file)
{
    // OpenCV takes rows before columns, so this is 36 wide and 64 high. Noise hardly compresses,
    // so the pixel data makes up nearly all of the file and half of it ends well inside that data.
    cv::Mat noise(64, 36, CV_8UC3);
    // The upper bound is exclusive, so 256 lets the samples reach 255.
    cv::randu(noise, cv::Scalar::all(0), cv::Scalar::all(256));
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(cv::imencode(".png", noise, bytes));
    bytes.resize(bytes.size() / 2);
    // Makes sure of the premise: if OpenCV could still decode the half file, the case would not
    // show that the size is read without the pixels.
    ASSERT_TRUE(cv::imdecode(bytes, cv::IMREAD_UNCHANGED).empty());
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace

// The stored width and height, whatever the format and whatever follows the header.
TEST(TemplateSize, IsTheStoredWidthAndHeight)
{
    struct Case {
        const char* kind;
        std::function<void(const fs::path&)> write;
    };
    // The sides differ so that swapping width and height cannot pass.
    const cv::Mat colour(64, 36, CV_8UC3, cv::Scalar(10, 20, 30));
    const Case cases[] = {
        {"PNG", [&](const fs::path& f) { writeEncoded(f, ".png", colour); }},
        {"PNG cut off in its pixel data", writeHalfPng},
        {"16-bit grey PNG",
         [&](const fs::path& f) { writeEncoded(f, ".png", cv::Mat(64, 36, CV_16UC1)); }},
        {"JPEG named .png", [&](const fs::path& f) { writeEncoded(f, ".jpg", colour); }},
        {"JPEG turned by its tag: the stored size counts",
         [&](const fs::path& f) {
             // Orientation 6 means a quarter turn, so a viewer shows this picture 64 wide and 36
             // high. The expected size stays 36 x 64 for it, as for the TIFF tagged the same way.
             const std::vector<unsigned char> jpeg = jpegWithOrientation(colour, 6);
             std::ofstream(f, std::ios::binary)
                 .write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size()));
         }},
        {"TIFF", [&](const fs::path& f) { writeEncoded(f, ".tiff", colour); }},
        {"TIFF turned by its tag: the stored size counts",
         [&](const fs::path& f) { writeTaggedTiff(f, colour, 6); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // Each case has a folder of its own, and the file is always called backpic.png: the format
        // has to be told from the content, not the name.
        TempWorkFolder work;
        c.write(work / "backpic.png");
        EXPECT_EQ(readTemplateSize((work / "backpic.png").string()), (FrameSize{36, 64}));
    }
}

// Whatever is wrong with the file, the failure is a std::runtime_error whose message holds the
// path, so that the user can tell which picture to replace.
TEST(TemplateSize, WhatIsNoPictureFailsNamingTheFile)
{
    struct Case {
        const char* kind;
        std::function<void(const fs::path&)> make;
    };
    const Case cases[] = {
        {"missing", [](const fs::path&) {}},
        {"empty", [](const fs::path& f) { std::ofstream{f}; }},
        {"text", [](const fs::path& f) { std::ofstream{f} << "not a picture"; }},
        {"folder", [](const fs::path& f) { fs::create_directory(f); }},
        {"PNG cut off inside its header",
         [](const fs::path& f) {
             // Twenty bytes are the 8 of the signature, 4 of the chunk's length, 4 of its type and
             // 4 of the width, so the file ends just before the height.
             writeEncoded(f, ".png", cv::Mat(64, 36, CV_8UC3, cv::Scalar(1, 2, 3)), 20);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        TempWorkFolder work;
        const fs::path backpic = work / "backpic.png";
        c.make(backpic);
        try {
            readTemplateSize(backpic.string());
            // Reached only when nothing was thrown. An exception of another type passes the
            // handler below and fails the test too.
            ADD_FAILURE() << "no failure";
        } catch (const std::runtime_error& failure) {
            EXPECT_NE(std::string(failure.what()).find(backpic.string()), std::string::npos)
                << failure.what();
        }
    }
}

// The frames' colour conversion takes pixels two by two: a side of one pixel is refused, one
// of two serves.
TEST(TemplateSize, ASideOfOnePixelIsRefused)
{
    struct Case {
        int width;
        int height;
        bool serves;
    };
    // The 3 x 2 case shows that odd sides are accepted; the rule is a least size of two for each
    // side, not an even number. One short side is enough to refuse, whichever it is.
    for (const Case c : {Case{1, 1, false}, Case{36, 1, false}, Case{1, 64, false},
                         Case{2, 2, true}, Case{3, 2, true}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        TempWorkFolder work;
        const fs::path backpic = work / "backpic.png";
        writeSolidPicture(backpic, c.width, c.height, {0, 0, 0});
        if (c.serves) {
            EXPECT_EQ(readTemplateSize(backpic.string()), (FrameSize{c.width, c.height}));
            continue;
        }
        try {
            readTemplateSize(backpic.string());
            ADD_FAILURE() << "no failure";
        } catch (const std::runtime_error& failure) {
            // The whole message is compared, so changing its wording in the code means changing it
            // here. It gives the path and the size found as well as the least size allowed.
            EXPECT_EQ(std::string(failure.what()), "the template picture " + backpic.string() +
                                                       " is " + std::to_string(c.width) + " x " +
                                                       std::to_string(c.height) +
                                                       " pixels; it must be at least 2 x 2");
        }
    }
}
