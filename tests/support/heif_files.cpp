// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/heif_files.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "base/path_text.h"

namespace {

// Encodes OpenCV pictures as HEIF files with libheif, with optional orientation, EXIF and XMP. The
// picture is converted to interleaved RGB, copied into a libheif image, encoded into a context,
// given its metadata and then written to disk. Each checked call passes through ok, which turns an
// error into a test failure; the steps that later ones depend on also return early. Smart pointers
// free what was made on those early returns.
bool ok(const heif_error& error, const char* what)
{
    if (error.code != heif_error_Ok) {
        ADD_FAILURE() << what << ": " << error.message;
        return false;
    }
    return true;
}

// A TIFF structure of one directory with one entry, the orientation, as EXIF carries it.
std::vector<std::uint8_t> exifWithOrientation(int orientation)
{
    // The value is a SHORT (type 3), so in big-endian order it fills the first two of the entry's
    // four value bytes. Orientation 6 is stored as 00 06 00 00.
    return {'M',  'M',  0, 42, 0, 0, 0, 8,  // header, IFD at 8
            0,    1,                        // one entry
            0x01, 0x12, 0, 3,  0, 0, 0, 1, 0, static_cast<std::uint8_t>(orientation),
            0,    0,    0, 0,  0, 0};  // no next IFD
}

}  // namespace

bool canWriteHeif(heif_compression_format compression)
{
    return heif_have_encoder_for_format(compression) != 0;
}

void writeHeif(const std::filesystem::path& file, const cv::Mat& picture,
               const HeifWriting& writing)
{
    const bool alpha = picture.channels() == 4;
    const bool deep = picture.depth() == CV_16U;
    cv::Mat rgb;
    cv::cvtColor(picture, rgb, alpha ? cv::COLOR_BGRA2RGBA : cv::COLOR_BGR2RGB);
    // Deep samples take two bytes each, low byte first, as the matrix holds them in memory on a
    // little-endian machine.
    const heif_chroma chroma =
        deep ? (alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE)
             : (alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB);

    const std::unique_ptr<heif_context, decltype(&heif_context_free)> context(heif_context_alloc(),
                                                                              heif_context_free);
    heif_image* rawImage = nullptr;
    if (!ok(heif_image_create(rgb.cols, rgb.rows, heif_colorspace_RGB, chroma, &rawImage),
            "heif_image_create")) {
        return;
    }
    const std::unique_ptr<heif_image, decltype(&heif_image_release)> image(rawImage,
                                                                           heif_image_release);
    // A 16-bit picture is declared as 10 bits and its samples are copied unscaled, so they must
    // already lie within 0 to 1023.
    const int bits = deep ? 10 : 8;
    if (!ok(heif_image_add_plane(image.get(), heif_channel_interleaved, rgb.cols, rgb.rows, bits),
            "heif_image_add_plane")) {
        return;
    }
    int stride = 0;
    std::uint8_t* plane = heif_image_get_plane(image.get(), heif_channel_interleaved, &stride);
    for (int y = 0; y < rgb.rows; ++y) {
        // Copied row by row because libheif's stride may be longer than a row of pixels.
        std::memcpy(plane + static_cast<std::size_t>(y) * stride, rgb.ptr(y),
                    rgb.cols * rgb.elemSize());
    }

    heif_encoder* rawEncoder = nullptr;
    if (!ok(heif_context_get_encoder_for_format(context.get(), writing.compression, &rawEncoder),
            "heif_context_get_encoder_for_format")) {
        return;
    }
    const std::unique_ptr<heif_encoder, decltype(&heif_encoder_release)> encoder(
        rawEncoder, heif_encoder_release);
    heif_encoder_set_lossy_quality(encoder.get(), writing.quality);
    const std::unique_ptr<heif_encoding_options, decltype(&heif_encoding_options_free)> options(
        heif_encoding_options_alloc(), heif_encoding_options_free);
    // Concerns only the file's own transformation; the EXIF tag below is set independently, so a
    // test can give either, both or conflicting ones.
    options->image_orientation = writing.orientation;
    heif_image_handle* handle = nullptr;
    if (!ok(heif_context_encode_image(context.get(), image.get(), encoder.get(), options.get(),
                                      &handle),
            "heif_context_encode_image")) {
        return;
    }
    if (writing.exifOrientation != 0 || !writing.exif.empty()) {
        // A given block wins over exifOrientation, which is then ignored.
        const std::vector<std::uint8_t> exif =
            writing.exif.empty() ? exifWithOrientation(writing.exifOrientation) : writing.exif;
        // A failure here is recorded without returning, so the handle is still released and the
        // file still written.
        ok(heif_context_add_exif_metadata(context.get(), handle, exif.data(),
                                          static_cast<int>(exif.size())),
           "heif_context_add_exif_metadata");
    }
    if (!writing.xmp.empty()) {
        ok(heif_context_add_XMP_metadata(context.get(), handle, writing.xmp.data(),
                                         static_cast<int>(writing.xmp.size())),
           "heif_context_add_XMP_metadata");
    }
    // Released by hand, which works because nothing returns between the successful encoding and
    // this line.
    heif_image_handle_release(handle);
    ok(heif_context_write_to_file(context.get(), textOf(file).c_str()),
       "heif_context_write_to_file");
}
