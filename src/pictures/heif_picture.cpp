// SPDX-License-Identifier: GPL-3.0-or-later

#include "pictures/heif_picture.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string_view>

#include <libheif/heif.h>
#include <opencv2/imgproc.hpp>

#include "base/path_text.h"
#include "pictures/hevc_decoder.h"

namespace {

struct ContextDeleter {
    void operator()(heif_context* context) const { heif_context_free(context); }
};
struct HandleDeleter {
    void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
struct ImageDeleter {
    void operator()(heif_image* image) const { heif_image_release(image); }
};
struct OptionsDeleter {
    void operator()(heif_decoding_options* options) const { heif_decoding_options_free(options); }
};

void check(const heif_error& error)
{
    if (error.code != heif_error_Ok) {
        throw std::runtime_error(std::string("libheif: ") + error.message);
    }
}

// The file as libheif reads it, through a stream opened by the program's own path rules:
// libheif's own reader opens a narrow name, which Windows takes in the ANSI code page.
struct HeifFile {
    std::ifstream stream;
    std::int64_t size = 0;
};

const heif_reader kFileReader{
    1,
    [](void* file) -> std::int64_t { return static_cast<HeifFile*>(file)->stream.tellg(); },
    [](void* data, std::size_t size, void* file) -> int {
        std::ifstream& stream = static_cast<HeifFile*>(file)->stream;
        return stream.read(static_cast<char*>(data), static_cast<std::streamsize>(size)) ? 0 : 1;
    },
    [](std::int64_t position, void* file) -> int {
        std::ifstream& stream = static_cast<HeifFile*>(file)->stream;
        stream.clear();
        return stream.seekg(position) ? 0 : 1;
    },
    [](std::int64_t size, void* file) {
        return size > static_cast<HeifFile*>(file)->size ? heif_reader_grow_status_size_beyond_eof
                                                         : heif_reader_grow_status_size_reached;
    },
};

// The file's context (which holds what libheif read of its boxes), the file it reads from and
// its primary image.
struct PrimaryImage {
    std::unique_ptr<HeifFile> file;
    std::unique_ptr<heif_context, ContextDeleter> context;
    std::unique_ptr<heif_image_handle, HandleDeleter> handle;
};

PrimaryImage openPrimaryImage(const std::string& path)
{
    registerHevcDecoder();
    PrimaryImage primary{std::make_unique<HeifFile>(),
                         std::unique_ptr<heif_context, ContextDeleter>(heif_context_alloc()),
                         {}};
    if (!primary.context) {
        throw std::runtime_error("libheif: out of memory");
    }
    primary.file->stream.open(pathOf(path), std::ios::binary | std::ios::ate);
    if (!primary.file->stream) {
        throw std::runtime_error("libheif: cannot open the file");
    }
    primary.file->size = primary.file->stream.tellg();
    primary.file->stream.seekg(0);
    check(heif_context_read_from_reader(primary.context.get(), &kFileReader, primary.file.get(),
                                        nullptr));
    heif_image_handle* handle = nullptr;
    check(heif_context_get_primary_image_handle(primary.context.get(), &handle));
    primary.handle.reset(handle);
    return primary;
}

bool deep(const heif_image_handle* handle)
{
    return heif_image_handle_get_luma_bits_per_pixel(handle) > 8;
}

}  // namespace

PictureHeader readHeifHeader(const std::string& path)
{
    const PrimaryImage primary = openPrimaryImage(path);
    const heif_image_handle* handle = primary.handle.get();
    const bool alpha = heif_image_handle_has_alpha_channel(handle) != 0;
    const QImage::Format pixels = deep(handle)
                                      ? (alpha ? QImage::Format_RGBA64 : QImage::Format_RGBX64)
                                      : (alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    return {QSize(heif_image_handle_get_width(handle), heif_image_handle_get_height(handle)),
            QImageIOHandler::TransformationNone, "heif", pixels, 0};
}

cv::Mat decodeHeifPicture(const std::string& path, const char* decoderId)
{
    const PrimaryImage primary = openPrimaryImage(path);
    heif_image_handle* handle = primary.handle.get();
    const bool alpha = heif_image_handle_has_alpha_channel(handle) != 0;
    const bool isDeep = deep(handle);
    const heif_chroma chroma =
        isDeep ? (alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE)
               : (alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB);
    const std::unique_ptr<heif_decoding_options, OptionsDeleter> options(
        heif_decoding_options_alloc());
    options->decoder_id = decoderId;
    heif_image* decodedImage = nullptr;
    check(heif_decode_image(handle, &decodedImage, heif_colorspace_RGB, chroma, options.get()));
    const std::unique_ptr<heif_image, ImageDeleter> decoded(decodedImage);

    int stride = 0;
    const std::uint8_t* plane =
        heif_image_get_plane_readonly(decoded.get(), heif_channel_interleaved, &stride);
    if (plane == nullptr) {
        throw std::runtime_error("libheif: the decoded picture has no pixels");
    }
    const int channels = alpha ? 4 : 3;
    const cv::Mat samples(heif_image_get_primary_height(decoded.get()),
                          heif_image_get_primary_width(decoded.get()),
                          CV_MAKETYPE(isDeep ? CV_16U : CV_8U, channels),
                          const_cast<std::uint8_t*>(plane), static_cast<std::size_t>(stride));
    const cv::ColorConversionCodes toBgr = alpha ? cv::COLOR_RGBA2BGRA : cv::COLOR_RGB2BGR;
    cv::Mat picture;
    if (isDeep) {
        // Scaled to 16 bits and then to 8 as a 16-bit PNG's samples are, in one step.
        const int bits =
            heif_image_get_bits_per_pixel_range(decoded.get(), heif_channel_interleaved);
        samples.convertTo(picture, CV_8U, 255.0 / ((1 << bits) - 1));
        cv::cvtColor(picture, picture, toBgr);
    } else {
        cv::cvtColor(samples, picture, toBgr);
    }
    return picture;
}

std::vector<unsigned char> readHeifExif(const std::string& path)
{
    const PrimaryImage primary = openPrimaryImage(path);
    const heif_image_handle* handle = primary.handle.get();
    heif_item_id id = 0;
    if (heif_image_handle_get_list_of_metadata_block_IDs(handle, "Exif", &id, 1) < 1) {
        return {};
    }
    std::vector<unsigned char> item(heif_image_handle_get_metadata_size(handle, id));
    check(heif_image_handle_get_metadata(handle, id, item.data()));
    return item;
}

std::vector<unsigned char> readHeifXmp(const std::string& path)
{
    const PrimaryImage primary = openPrimaryImage(path);
    const heif_image_handle* handle = primary.handle.get();
    const int count = heif_image_handle_get_number_of_metadata_blocks(handle, "mime");
    std::vector<heif_item_id> ids(std::size_t(std::max(count, 0)));
    heif_image_handle_get_list_of_metadata_block_IDs(handle, "mime", ids.data(), count);
    for (const heif_item_id id : ids) {
        if (std::string_view(heif_image_handle_get_metadata_content_type(handle, id)) ==
            "application/rdf+xml") {
            std::vector<unsigned char> item(heif_image_handle_get_metadata_size(handle, id));
            check(heif_image_handle_get_metadata(handle, id, item.data()));
            return item;
        }
    }
    return {};
}
