// SPDX-License-Identifier: GPL-3.0-or-later

#include "pictures/hevc_decoder.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include <libheif/heif.h>
#include <libheif/heif_plugin.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/pixdesc.h>
}

#include "av/av_deleters.h"
#include "av/av_error.h"
#include "av/av_packet.h"

namespace {

// libde265's is 100.
constexpr int kPriority = 200;

// One image's coded stream, as libheif pushes it: the hvcC's parameter sets, then the image's
// slices, each NAL unit after its size in 4 bytes (big-endian); kept with start codes before
// each NAL unit (Annex B), which libavcodec's HEVC decoder splits by itself.
struct HevcImage {
    std::vector<std::uint8_t> stream;
    bool strict = false;
};

constexpr std::uint8_t kStartCode[] = {0, 0, 0, 1};

// The message of the last failure on this thread, alive until libheif has copied it.
thread_local std::string failureMessage;

heif_error success()
{
    return {heif_error_Ok, heif_suberror_Unspecified, "Success"};
}

heif_error failure(heif_suberror_code subcode, std::string message)
{
    failureMessage = std::move(message);
    return {heif_error_Decoder_plugin_error, subcode, failureMessage.c_str()};
}

heif_error pushNalUnits(void* decoder, const void* data, std::size_t size)
{
    HevcImage& image = *static_cast<HevcImage*>(decoder);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    for (std::size_t at = 0; at < size;) {
        if (size - at < 4) {
            return failure(heif_suberror_End_of_data, "an HEVC NAL unit's size is cut short");
        }
        const std::size_t nalSize = std::size_t{bytes[at]} << 24 |
                                    std::size_t{bytes[at + 1]} << 16 |
                                    std::size_t{bytes[at + 2]} << 8 | bytes[at + 3];
        at += 4;
        if (nalSize > size - at) {
            return failure(heif_suberror_End_of_data, "an HEVC NAL unit is cut short");
        }
        image.stream.insert(image.stream.end(), std::begin(kStartCode), std::end(kStartCode));
        image.stream.insert(image.stream.end(), bytes + at, bytes + at + nalSize);
        at += nalSize;
    }
    return success();
}

// The decoded picture, decoding it all at once: a HEIF image holds one coded picture.
std::unique_ptr<AVFrame, FreeFrame> decodePicture(const HevcImage& image)
{
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_HEVC);
    if (codec == nullptr) {
        throw AvError("libavcodec has no HEVC decoder");
    }
    const std::unique_ptr<AVCodecContext, FreeCodecContext> context(avcodec_alloc_context3(codec));
    if (!context) {
        throw std::bad_alloc();
    }
    // One thread: the fitting already decodes a picture on each core, and a single picture
    // leaves frame threads nothing to share.
    context->thread_count = 1;
    if (image.strict) {
        context->err_recognition |= AV_EF_EXPLODE;
    }
    checkAv(avcodec_open2(context.get(), codec, nullptr), "cannot open libavcodec's HEVC decoder");
    const AvPacket packet;
    checkAv(av_new_packet(packet.get(), static_cast<int>(image.stream.size())),
            "cannot hold the HEVC image");
    std::memcpy(packet->data, image.stream.data(), image.stream.size());
    checkAv(avcodec_send_packet(context.get(), packet.get()), "cannot decode the HEVC image");
    checkAv(avcodec_send_packet(context.get(), nullptr), "cannot decode the HEVC image");
    std::unique_ptr<AVFrame, FreeFrame> frame(av_frame_alloc());
    if (!frame) {
        throw std::bad_alloc();
    }
    checkAv(avcodec_receive_frame(context.get(), frame.get()),
            "the HEVC image decodes to no picture");
    return frame;
}

// How libheif holds planes of libavcodec's pixel format: YCbCr or monochrome planes of one bit
// depth in the machine's byte order.
struct PlaneLayout {
    heif_colorspace colorspace = heif_colorspace_YCbCr;
    heif_chroma chroma = heif_chroma_420;
    int planes = 3;
    int bits = 8;
};

PlaneLayout planeLayout(AVPixelFormat format)
{
    const AVPixFmtDescriptor* description = av_pix_fmt_desc_get(format);
    const std::uint64_t foreignOrder =
        std::endian::native == std::endian::big ? 0 : AV_PIX_FMT_FLAG_BE;
    const auto unsupported = [&] {
        return std::runtime_error(std::string("libavcodec decoded the HEVC image to pixels ") +
                                  (description ? description->name : "unknown") +
                                  ", which libheif does not take");
    };
    if (description == nullptr ||
        (description->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_ALPHA |
                               AV_PIX_FMT_FLAG_FLOAT | AV_PIX_FMT_FLAG_HWACCEL | foreignOrder)) ||
        (description->nb_components != 1 && description->nb_components != 3)) {
        throw unsupported();
    }
    PlaneLayout layout;
    layout.planes = description->nb_components;
    layout.bits = description->comp[0].depth;
    for (int c = 0; c < layout.planes; ++c) {
        const AVComponentDescriptor& component = description->comp[c];
        if (component.plane != c || component.shift != 0 || component.offset != 0 ||
            component.depth != layout.bits || component.step != (layout.bits + 7) / 8) {
            throw unsupported();
        }
    }
    if (layout.planes == 1) {
        layout.colorspace = heif_colorspace_monochrome;
        layout.chroma = heif_chroma_monochrome;
    } else if (description->log2_chroma_w == 1 && description->log2_chroma_h == 1) {
        layout.chroma = heif_chroma_420;
    } else if (description->log2_chroma_w == 1 && description->log2_chroma_h == 0) {
        layout.chroma = heif_chroma_422;
    } else if (description->log2_chroma_w == 0 && description->log2_chroma_h == 0) {
        layout.chroma = heif_chroma_444;
    } else {
        throw unsupported();
    }
    return layout;
}

struct ImageDeleter {
    void operator()(heif_image* image) const { heif_image_release(image); }
};

void check(const heif_error& error)
{
    if (error.code != heif_error_Ok) {
        throw std::runtime_error(std::string("libheif: ") + error.message);
    }
}

// The stream's colour description as the nclx profile libheif converts the planes by unless
// the file has one of its own; values libheif does not know are left unspecified, with a
// warning on the image, or refused when decoding strictly.
void describeColour(const AVFrame& frame, heif_image* image, bool strict)
{
    const std::unique_ptr<heif_color_profile_nclx, decltype(&heif_nclx_color_profile_free)> nclx(
        heif_nclx_color_profile_alloc(), heif_nclx_color_profile_free);
    if (!nclx) {
        throw std::bad_alloc();
    }
    for (const heif_error& error :
         {heif_nclx_color_profile_set_color_primaries(
              nclx.get(), static_cast<std::uint16_t>(frame.color_primaries)),
          heif_nclx_color_profile_set_transfer_characteristics(
              nclx.get(), static_cast<std::uint16_t>(frame.color_trc)),
          heif_nclx_color_profile_set_matrix_coefficients(
              nclx.get(), static_cast<std::uint16_t>(frame.colorspace))}) {
        if (error.code != heif_error_Ok) {
            if (strict) {
                check(error);
            }
            heif_image_add_decoding_warning(image, error);
        }
    }
    nclx->full_range_flag = frame.color_range == AVCOL_RANGE_JPEG;
    check(heif_image_set_nclx_color_profile(image, nclx.get()));
}

std::unique_ptr<heif_image, ImageDeleter> heifImageOf(const AVFrame& frame, bool strict)
{
    const PlaneLayout layout = planeLayout(static_cast<AVPixelFormat>(frame.format));
    heif_image* created = nullptr;
    check(heif_image_create(frame.width, frame.height, layout.colorspace, layout.chroma, &created));
    std::unique_ptr<heif_image, ImageDeleter> image(created);
    const AVPixFmtDescriptor* description =
        av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame.format));
    const heif_channel channels[] = {heif_channel_Y, heif_channel_Cb, heif_channel_Cr};
    for (int c = 0; c < layout.planes; ++c) {
        const int shiftW = c == 0 ? 0 : description->log2_chroma_w;
        const int shiftH = c == 0 ? 0 : description->log2_chroma_h;
        const int width = AV_CEIL_RSHIFT(frame.width, shiftW);
        const int height = AV_CEIL_RSHIFT(frame.height, shiftH);
        check(heif_image_add_plane(image.get(), channels[c], width, height, layout.bits));
        int stride = 0;
        std::uint8_t* plane = heif_image_get_plane(image.get(), channels[c], &stride);
        const std::size_t rowBytes = static_cast<std::size_t>(width) * ((layout.bits + 7) / 8);
        for (int y = 0; y < height; ++y) {
            std::memcpy(plane + static_cast<std::ptrdiff_t>(y) * stride,
                        frame.data[c] + static_cast<std::ptrdiff_t>(y) * frame.linesize[c],
                        rowBytes);
        }
    }
    describeColour(frame, image.get(), strict);
    return image;
}

heif_error decodeImage(void* decoder, heif_image** decoded)
{
    const HevcImage& image = *static_cast<HevcImage*>(decoder);
    try {
        forgetLoggedErrors();
        const std::unique_ptr<AVFrame, FreeFrame> frame = decodePicture(image);
        *decoded = heifImageOf(*frame, image.strict).release();
        return success();
    } catch (const std::bad_alloc&) {
        return failure(heif_suberror_Unspecified, "out of memory decoding the HEVC image");
    } catch (const std::exception& error) {
        return failure(heif_suberror_Unspecified, error.what());
    }
}

const heif_decoder_plugin kPlugin{
    3,
    [] { return "libavcodec HEVC decoder, " LIBAVCODEC_IDENT; },
    nullptr,
    nullptr,
    [](heif_compression_format format) { return format == heif_compression_HEVC ? kPriority : 0; },
    [](void** decoder) {
        *decoder = new (std::nothrow) HevcImage;
        return *decoder ? success() : failure(heif_suberror_Unspecified, "out of memory");
    },
    [](void* decoder) { delete static_cast<HevcImage*>(decoder); },
    [](void* decoder, const void* data, std::size_t size) {
        try {
            return pushNalUnits(decoder, data, size);
        } catch (const std::bad_alloc&) {
            return failure(heif_suberror_Unspecified, "out of memory reading the HEVC image");
        }
    },
    decodeImage,
    [](void* decoder, int strict) { static_cast<HevcImage*>(decoder)->strict = strict != 0; },
    kHevcDecoderId,
};

}  // namespace

void registerHevcDecoder()
{
    static std::once_flag once;
    std::call_once(once, [] {
        keepLibraryLogForChecks();
        check(heif_register_decoder_plugin(&kPlugin));
    });
}
