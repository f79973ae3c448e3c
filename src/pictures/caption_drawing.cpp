// SPDX-License-Identifier: GPL-3.0-or-later

#include "pictures/caption_drawing.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace {

// The caption's letters, a pixel size in parts of the frame's shorter side: some 45 pixels on a
// 1080-pixel side, read from across a room.
constexpr double kCaptionSize = 0.042;
constexpr double kTitleScale = 1.7;
constexpr double kSideMargin = 0.06;  // of the frame's width
// Above the caption, of the frame's height: a portrait frame keeps clear of the bottom sixth,
// where phone apps lay their controls over a video.
constexpr double kLandscapeBottomMargin = 0.07;
constexpr double kPortraitBottomMargin = 0.16;
constexpr double kTitleCentre = 1.0 / 3;  // of the frame's height
constexpr double kPadding = 0.45;         // around the letters, in parts of their size
// The band's black at 150/255 leaves a white photo at 105/255 behind white letters: a contrast
// of 5.5 to 1, above the 4.5 asked of body text; the shadow darkens the letters' edges further.
constexpr int kBandAlpha = 150;
constexpr int kShadowAlpha = 70;
constexpr int kMostLines = 2;

const QString kEllipsis = QStringLiteral("…");
const QString kDateSeparator = QStringLiteral(" · ");

QFont wordsFont(int pixelSize)
{
    QFont font;
    // The CJK font the package depends on draws Latin letters too; Qt falls back on the
    // system's fonts for what it lacks, and where it is missing.
    font.setFamilies({QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                      QStringLiteral("Microsoft YaHei"), QStringLiteral("PingFang SC")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    return font;
}

// Text laid out in lines of width, each centred; its size is that of its lines.
class LaidOutText {
public:
    LaidOutText(const QString& text, const QFont& font, qreal width) : layout_(text, font)
    {
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout_.setTextOption(option);
        layout_.setCacheEnabled(true);
        layout_.beginLayout();
        qreal y = 0;
        for (QTextLine line = layout_.createLine(); line.isValid(); line = layout_.createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, y));
            y += line.height();
            size_.setWidth(std::max(size_.width(), line.naturalTextWidth()));
        }
        layout_.endLayout();
        size_.setHeight(y);
        for (int i = 0; i < layout_.lineCount(); ++i) {
            QTextLine line = layout_.lineAt(i);
            line.setPosition(QPointF(
                (size_.width() - line.naturalTextWidth()) / 2 - line.naturalTextRect().left(),
                line.y()));
        }
    }

    int lines() const { return layout_.lineCount(); }
    QSizeF size() const { return size_; }
    void draw(QPainter& painter, QPointF at) const { layout_.draw(&painter, at); }

private:
    QTextLayout layout_;
    QSizeF size_;
};

// words followed by tail, the words shortened with an ellipsis as little as keeps them within
// kMostLines of width.
std::unique_ptr<LaidOutText> layOutShortened(const QString& words, const QString& tail,
                                             const QFont& font, qreal width)
{
    auto whole = std::make_unique<LaidOutText>(words + tail, font, width);
    if (whole->lines() <= kMostLines) {
        return whole;
    }
    // The longest start of the words that fits with the ellipsis, found by halving.
    qsizetype fits = 0;
    qsizetype over = words.size();
    while (over - fits > 1) {
        qsizetype middle = (fits + over) / 2;
        if (words[middle - 1].isHighSurrogate()) {
            --middle;
        }
        if (middle <= fits) {
            break;
        }
        if (LaidOutText(words.left(middle).trimmed() + kEllipsis + tail, font, width).lines() <=
            kMostLines) {
            fits = middle;
        } else {
            over = middle;
        }
    }
    return std::make_unique<LaidOutText>(words.left(fits).trimmed() + kEllipsis + tail, font,
                                         width);
}

// The caption: the words, then the date after them.
QString captionTail(const PictureWords& words)
{
    if (words.date.isEmpty()) {
        return {};
    }
    return words.words.isEmpty() ? words.date : kDateSeparator + words.date;
}

struct Block {
    std::unique_ptr<LaidOutText> text;
    int pixelSize = 0;
    QRectF band;
};

Block placedBlock(std::unique_ptr<LaidOutText> text, int pixelSize, FrameSize frame,
                  qreal bandCentreY, qreal bandBottom)
{
    const qreal padding = pixelSize * kPadding;
    const QSizeF size = text->size() + QSizeF(2 * padding, 2 * padding);
    const qreal top = bandBottom > 0 ? bandBottom - size.height() : bandCentreY - size.height() / 2;
    return {std::move(text), pixelSize,
            QRectF(QPointF((frame.width - size.width()) / 2, top), size)};
}

void drawBlock(QPainter& painter, const Block& block)
{
    const qreal padding = block.pixelSize * kPadding;
    QPainterPath band;
    band.addRoundedRect(block.band, padding * 0.8, padding * 0.8);
    painter.fillPath(band, QColor(0, 0, 0, kBandAlpha));
    const QPointF textAt = block.band.topLeft() + QPointF(padding, padding);
    // A soft shadow: the letters in faint black a little around and below where they stand.
    const qreal reach = std::max(1.0, block.pixelSize / 24.0);
    painter.setPen(QColor(0, 0, 0, kShadowAlpha));
    for (const QPointF offset : {QPointF(-reach, 0), QPointF(reach, 0), QPointF(0, -reach),
                                 QPointF(0, reach), QPointF(0, 2 * reach)}) {
        block.text->draw(painter, textAt + offset);
    }
    painter.setPen(Qt::white);
    block.text->draw(painter, textAt);
}

}  // namespace

WordsOverlay layOutWords(const PictureWords& words, FrameSize frame, bool portrait)
{
    if (words.empty()) {
        return {};
    }
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        throw std::logic_error("drawing words needs a QGuiApplication");
    }
    const int captionSize =
        std::max(8, int(std::lround(std::min(frame.width, frame.height) * kCaptionSize)));
    const int titleSize = int(std::lround(captionSize * kTitleScale));
    const qreal width = frame.width * (1 - 2 * kSideMargin) - 2 * captionSize * kPadding;

    std::vector<Block> blocks;
    if (!words.words.isEmpty() || !words.date.isEmpty()) {
        const QFont font = wordsFont(captionSize);
        const qreal bottom =
            frame.height * (1 - (portrait ? kPortraitBottomMargin : kLandscapeBottomMargin));
        blocks.push_back(placedBlock(layOutShortened(words.words, captionTail(words), font, width),
                                     captionSize, frame, 0, bottom));
    }
    if (!words.title.isEmpty()) {
        const QFont font = wordsFont(titleSize);
        blocks.push_back(
            placedBlock(layOutShortened(words.title, {}, font,
                                        width - 2 * (titleSize - captionSize) * kPadding),
                        titleSize, frame, frame.height * kTitleCentre, 0));
    }
    QRectF covered;
    for (const Block& block : blocks) {
        covered |= block.band;
    }
    const QRect area = covered.toAlignedRect().intersected(QRect(0, 0, frame.width, frame.height));
    WordsOverlay overlay{QImage(area.size(), QImage::Format_ARGB32_Premultiplied), area.topLeft()};
    overlay.image.fill(Qt::transparent);
    QPainter painter(&overlay.image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.translate(-area.topLeft());
    for (const Block& block : blocks) {
        drawBlock(painter, block);
    }
    return overlay;
}

void drawWords(const WordsOverlay& overlay, cv::Mat& picture)
{
    if (overlay.image.isNull()) {
        return;
    }
    const QRect area = QRect(overlay.at, overlay.image.size())
                           .intersected(QRect(0, 0, picture.cols, picture.rows));
    for (int y = area.top(); y <= area.bottom(); ++y) {
        // Premultiplied ARGB32 lies in memory as blue, green, red, alpha on a little-endian
        // machine, as BGR does; on a big-endian one the words would come out in other colours.
        const uchar* words = overlay.image.constScanLine(y - overlay.at.y());
        uchar* row = picture.ptr<uchar>(y);
        for (int x = area.left(); x <= area.right(); ++x) {
            const uchar* source = words + 4 * (x - overlay.at.x());
            const int keep = 255 - source[3];
            if (keep == 255) {
                continue;
            }
            uchar* target = row + 3 * x;
            for (int c = 0; c < 3; ++c) {
                target[c] = uchar(source[c] + (target[c] * keep + 127) / 255);
            }
        }
    }
}

cv::Mat wordsLayer(const WordsOverlay& overlay, FrameSize frame)
{
    cv::Mat layer(frame.height, frame.width, CV_8UC4, cv::Scalar::all(0));
    if (overlay.image.isNull()) {
        return layer;
    }
    const QImage straight = overlay.image.convertToFormat(QImage::Format_ARGB32);
    const QRect area =
        QRect(overlay.at, straight.size()).intersected(QRect(0, 0, frame.width, frame.height));
    for (int y = area.top(); y <= area.bottom(); ++y) {
        std::copy_n(straight.constScanLine(y - overlay.at.y()) + 4 * (area.left() - overlay.at.x()),
                    4 * area.width(), layer.ptr<uchar>(y) + 4 * area.left());
    }
    return layer;
}
