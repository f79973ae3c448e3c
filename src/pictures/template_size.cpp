// SPDX-License-Identifier: GPL-3.0-or-later

#include "pictures/template_size.h"

#include <stdexcept>
#include <vector>

#include <opencv2/imgcodecs.hpp>

#include "base/file_helpers.h"
#include "pictures/picture_header.h"

FrameSize readTemplateSize(const std::string& backpic)
{
    std::vector<unsigned char> bytes;
    if (readWholeFile(backpic, bytes) && !bytes.empty()) {
        const QSize size = readPictureHeader(bytes).size;
        if (size.width() > 0 && size.height() > 0) {
            return {size.width(), size.height()};
        }
        const cv::Mat picture = cv::imdecode(bytes, cv::IMREAD_UNCHANGED);
        if (!picture.empty()) {
            return {picture.cols, picture.rows};
        }
    }
    throw std::runtime_error("cannot read the template picture " + backpic);
}
