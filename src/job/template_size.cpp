/*
 * Finds a picture's size from its bytes in memory: Qt is asked first, which can often tell it
 * without decoding the pixels, and OpenCV decodes the whole picture when Qt gives no positive
 * size.
 */
#include "job/template_size.h"

#include <stdexcept>
#include <vector>

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <opencv2/imgcodecs.hpp>

#include "job/file_helpers.h"

FrameSize readTemplateSize(const std::string& backpic)
{
    std::vector<unsigned char> bytes;
    if (readWholeFile(backpic, bytes) && !bytes.empty()) {
        // fromRawData copies nothing, so bytes must stay alive and unchanged while the buffer
        // reads it.
        QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                                  static_cast<qsizetype>(bytes.size()));
        QBuffer buffer(&data);
        if (buffer.open(QIODevice::ReadOnly)) {
            const QSize size = QImageReader(&buffer).size();
            if (size.width() > 0 && size.height() > 0) {
                return {size.width(), size.height()};
            }
        }
        const cv::Mat picture = cv::imdecode(bytes, cv::IMREAD_UNCHANGED);
        if (!picture.empty()) {
            return {picture.cols, picture.rows};
        }
    }
    throw std::runtime_error("cannot read the template picture " + backpic);
}
