// SPDX-License-Identifier: GPL-3.0-or-later

#include "pictures/hevc_decoder.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <libheif/heif.h>
#include <opencv2/core.hpp>

#include "support/heif_files.h"
#include "support/temp_work_folder.h"

namespace fs = std::filesystem;

namespace {

// Gradients under noise, as in a photo, so that a sample reconstructed otherwise shows.
cv::Mat textured(int width, int height, int type)
{
    // A CV_16U picture is filled only up to 1023, the largest 10-bit sample, so its values stay
    // far below what the type could hold.
    const double top = CV_MAT_DEPTH(type) == CV_16U ? 1023 : 255;
    cv::Mat picture(height, width, type);
    // The fixed seed gives the same noise on every run for a given size and type.
    cv::RNG random(7);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < picture.channels(); ++c) {
                // The fourth channel is opaque in the upper half and half transparent below. The
                // colour ramps climb faster down the picture from channel to channel and stay
                // below 1: at 64 x 48 the last pixel of channel 2 gives (63 + 47 * 3) / 208, about
                // 0.98.
                const double ramp = c == 3 ? (y < height / 2 ? 1.0 : 0.5)
                                           : (x + y * (c + 1)) / double(width + 3 * height);
                // Noise near either end of a ramp can leave the range, hence the clamp; alpha
                // takes no noise.
                const double value =
                    c == 3 ? ramp * top
                           : std::clamp(ramp * top + random.gaussian(top / 10), 0.0, top);
                if (picture.depth() == CV_16U) {
                    picture.ptr<std::uint16_t>(y)[x * picture.channels() + c] =
                        cv::saturate_cast<std::uint16_t>(value);
                } else {
                    picture.ptr<std::uint8_t>(y)[x * picture.channels() + c] =
                        cv::saturate_cast<std::uint8_t>(value);
                }
            }
        }
    }
    return picture;
}

// The file's primary image as libheif gives it through the decoder named id: interleaved RGB,
// or RGBA, of 8 bits, or of 16 bits holding the coded ones.
cv::Mat decodedBy(const fs::path& file, const char* id)
{
    const std::unique_ptr<heif_context, decltype(&heif_context_free)> context(heif_context_alloc(),
                                                                              heif_context_free);
    // An ASSERT cannot be used in a function that returns a value, so a failure is recorded here
    // and the code runs on; the null checks below end it early.
    EXPECT_EQ(heif_context_read_from_file(context.get(), file.string().c_str(), nullptr).code,
              heif_error_Ok);
    heif_image_handle* rawHandle = nullptr;
    EXPECT_EQ(heif_context_get_primary_image_handle(context.get(), &rawHandle).code, heif_error_Ok);
    const std::unique_ptr<heif_image_handle, decltype(&heif_image_handle_release)> handle(
        rawHandle, heif_image_handle_release);
    // The empty picture returned here fails the caller's size check.
    if (!handle) {
        return {};
    }
    const bool alpha = heif_image_handle_has_alpha_channel(handle.get()) != 0;
    const bool deep = heif_image_handle_get_luma_bits_per_pixel(handle.get()) > 8;
    const heif_chroma chroma =
        deep ? (alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE)
             : (alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB);
    const std::unique_ptr<heif_decoding_options, decltype(&heif_decoding_options_free)> options(
        heif_decoding_options_alloc(), heif_decoding_options_free);
    // Naming a decoder overrides libheif's choice by priority, so one file can be read through
    // either decoder.
    options->decoder_id = id;
    heif_image* rawImage = nullptr;
    const heif_error decoding =
        heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB, chroma, options.get());
    EXPECT_EQ(decoding.code, heif_error_Ok) << id << ": " << decoding.message;
    const std::unique_ptr<heif_image, decltype(&heif_image_release)> image(rawImage,
                                                                           heif_image_release);
    if (!image) {
        return {};
    }
    // Rows may be padded, so the step between them comes from libheif, in bytes, and not from the
    // width.
    int stride = 0;
    const std::uint8_t* plane =
        heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    // This Mat only borrows the plane, which is freed with the image on return; the clone gives
    // the caller pixels of its own. The const_cast is there because the constructor takes a
    // non-const pointer, and the plane is only read.
    return cv::Mat(heif_image_get_height(image.get(), heif_channel_interleaved),
                   heif_image_get_width(image.get(), heif_channel_interleaved),
                   CV_MAKETYPE(deep ? CV_16U : CV_8U, alpha ? 4 : 3),
                   const_cast<std::uint8_t*>(plane), static_cast<std::size_t>(stride))
        .clone();
}

class HevcDecoderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping in SetUp also keeps the test body from running.
        if (!canWriteHeif(heif_compression_HEVC)) {
            GTEST_SKIP() << "libheif here has no HEVC encoder";
        }
        registerHevcDecoder();
    }
    TempWorkFolder work;
};

TEST_F(HevcDecoderTest, IsTheDecoderLibheifChoosesForHevc)
{
    const heif_decoder_descriptor* decoders[4] = {};
    // This must stop the test on failure, as the first entry is read next.
    ASSERT_GE(heif_get_decoder_descriptors(heif_compression_HEVC, decoders, 4), 2)
        << "libde265 and this decoder";
    // libheif lists decoders by falling priority, so the first is the one it takes when none is
    // named.
    EXPECT_STREQ(heif_decoder_descriptor_get_id_name(decoders[0]), kHevcDecoderId);
}

// Whatever libheif asks of it, its pixels are libde265's, within one level: a grid's tile,
// planes of 10 bits, the monochrome alpha image.
TEST_F(HevcDecoderTest, GivesLibde265sPixels)
{
    struct Case {
        const char* name;
        int width;
        int height;
        int type;
    };
    const Case cases[] = {
        {"grid.heic", 99, 67, CV_8UC3},
        {"deep.heic", 64, 48, CV_16UC3},
        {"alpha.heic", 64, 48, CV_8UC4},
    };
    for (const Case& c : cases) {
        const fs::path file = work.path() / c.name;
        writeHeif(file, textured(c.width, c.height, c.type),
                  {heif_compression_HEVC, heif_orientation_normal, 0, 50});
        // Both decoders read the same file, so the encoder's losses are in both results and cannot
        // count as a difference.
        const cv::Mat ours = decodedBy(file, kHevcDecoderId);
        const cv::Mat libde265s = decodedBy(file, "libde265");
        // Sizes and types are settled first because cv::norm throws when they differ.
        ASSERT_EQ(ours.size(), cv::Size(c.width, c.height)) << c.name;
        ASSERT_EQ(ours.type(), libde265s.type()) << c.name;
        ASSERT_EQ(ours.size(), libde265s.size()) << c.name;
        // NORM_INF is the largest difference of any single sample, so one stray pixel fails the
        // case; for the deep picture a level is one step in 1023.
        EXPECT_LE(cv::norm(ours, libde265s, cv::NORM_INF), 1) << c.name;
    }
}

}  // namespace
