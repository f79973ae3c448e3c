// SPDX-License-Identifier: GPL-3.0-or-later

#include "pictures/stored_png.h"

#include <png.h>

#include <cstring>
#include <stdexcept>
#include <string>

namespace {

// Writes a picture as an uncompressed PNG into memory through libpng's callbacks. storedPng owns
// the byte vector and an Output pointing to it, which libpng hands back to append for the data and
// to keepFault for an error. A failure jumps from keepFault to the setjmp in writeRows, which
// returns false, and storedPng turns that into an exception once libpng's structures are freed.
struct Output {
    std::vector<unsigned char>* bytes = nullptr;
    char fault[200] = {};  // libpng's message, when it fails
};

void append(png_structp png, png_bytep data, png_size_t length)
{
    auto* output = static_cast<Output*>(png_get_io_ptr(png));
    bool appended = true;
    // No C++ exception may cross libpng's C frames, and png_error jumps away, so it is called only
    // after the handler has ended.
    try {
        output->bytes->insert(output->bytes->end(), data, data + length);
    } catch (const std::bad_alloc&) {
        appended = false;
    }
    if (!appended) {
        png_error(png, "out of memory");
    }
}

void noFlush(png_structp) {}

void keepFault(png_structp png, png_const_charp message)
{
    auto* output = static_cast<Output*>(png_get_error_ptr(png));
    // At most 199 characters are copied into the zeroed array, so the last byte stays the
    // terminator.
    std::strncpy(output->fault, message, sizeof output->fault - 1);
    // libpng requires that its error handler does not return.
    png_longjmp(png, 1);
}

// libpng's failures jump back here: nothing between the setjmp and the jump has a destructor.
bool writeRows(png_structp png, png_infop info, const cv::Mat& picture, Output& output)
{
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_set_write_fn(png, &output, append, noFlush);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 0);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.cols),
                 static_cast<png_uint_32>(picture.rows), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    png_set_bgr(png);
    for (int y = 0; y < picture.rows; ++y) {
        png_write_row(png, picture.ptr<png_byte>(y));
    }
    png_write_end(png, info);
    return true;
}

}  // namespace

std::vector<unsigned char> storedPng(const cv::Mat& picture)
{
    CV_Assert(picture.type() == CV_8UC3);
    std::vector<unsigned char> bytes;
    // The rows, a filter byte each, in stored blocks of at most 65535 bytes of 5 bytes' header.
    const std::size_t data = picture.total() * 3 + static_cast<std::size_t>(picture.rows);
    // For 1000 x 1000 pixels, data is 3001000 and the sum 3002249, which spares the vector
    // repeated growth.
    bytes.reserve(data + data / 65535 * 5 + 1024);
    Output output{&bytes};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &output, keepFault, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    const bool written = info && writeRows(png, info, picture, output);
    // Runs after failure too, before the throw, so the structures do not leak.
    png_destroy_write_struct(&png, &info);
    if (!written) {
        throw std::runtime_error(std::string("libpng cannot write the picture: ") +
                                 (output.fault[0] ? output.fault : "out of memory"));
    }
    return bytes;
}
