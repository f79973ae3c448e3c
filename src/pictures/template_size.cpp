// SPDX-License-Identifier: GPL-3.0-or-later

#include "pictures/template_size.h"

#include <optional>
#include <stdexcept>
#include <vector>

#include <opencv2/imgcodecs.hpp>

#include "base/file_helpers.h"
#include "pictures/picture_header.h"

namespace {

// Finds a template picture's size in two steps and refuses one that is too small. storedSize asks
// the header first and decodes the pixels only if that gives no usable size; readTemplateSize
// turns a missing or too small result into an exception naming the file.
std::optional<FrameSize> storedSize(const std::string& backpic)
{
    std::vector<unsigned char> bytes;
    if (readWholeFile(backpic, bytes) && !bytes.empty()) {
        QSize size;
        // On a throw, size keeps QSize's invalid default, so control goes on to the decoding
        // below.
        try {
            size = readPictureHeader(backpic, bytes).size;
        } catch (const std::runtime_error&) {  // a HEIF file libheif cannot read
        }
        if (size.width() > 0 && size.height() > 0) {
            return FrameSize{size.width(), size.height()};
        }
        // IMREAD_UNCHANGED also ignores the orientation tag, so both ways give the size as stored.
        const cv::Mat picture = cv::imdecode(bytes, cv::IMREAD_UNCHANGED);
        if (!picture.empty()) {
            return FrameSize{picture.cols, picture.rows};
        }
    }
    return std::nullopt;
}

}  // namespace

FrameSize readTemplateSize(const std::string& backpic)
{
    const std::optional<FrameSize> size = storedSize(backpic);
    if (!size) {
        throw std::runtime_error("cannot read the template picture " + backpic);
    }
    // One short side is enough to refuse: 1 x 500 fails, 2 x 2 passes.
    if (size->width < kSmallestTemplateSide || size->height < kSmallestTemplateSide) {
        throw std::runtime_error(
            "the template picture " + backpic + " is " + std::to_string(size->width) + " x " +
            std::to_string(size->height) + " pixels; it must be at least " +
            std::to_string(kSmallestTemplateSide) + " x " + std::to_string(kSmallestTemplateSide));
    }
    return *size;
}
