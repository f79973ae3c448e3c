// SPDX-License-Identifier: GPL-3.0-or-later

#include "pictures/caption_drawing.h"

#include <cmath>
#include <iostream>

#include <gtest/gtest.h>

#include "support/gui_application.h"

namespace {

const FrameSize kLandscape{1920, 1080};
const FrameSize kPortrait{1080, 1920};

// WCAG's relative luminance of an 8-bit sRGB grey or BGR pixel.
double luminance(const cv::Vec3b& bgr)
{
    // Undoes the sRGB encoding of one channel: 0 stays 0, 255 becomes 1, and a mid grey of 128
    // falls to about 0.22.
    const auto linear = [](int value) {
        const double c = value / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    // The pixel holds blue first, so index 0 takes the smallest weight and index 2 that of red.
    return 0.0722 * linear(bgr[0]) + 0.7152 * linear(bgr[1]) + 0.2126 * linear(bgr[2]);
}

double contrast(double lighter, double darker)
{
    // The 0.05 keeps the divisor above zero for black: white on black gives 1.05 / 0.05 = 21. The
    // lighter value must come first, or the ratio falls below 1.
    return (lighter + 0.05) / (darker + 0.05);
}

// The runs of rows of the drawn words that hold white letters: one per line of text.
int linesOfLetters(const WordsOverlay& overlay)
{
    int lines = 0;
    bool inLine = false;
    for (int y = 0; y < overlay.image.height(); ++y) {
        bool letters = false;
        for (int x = 0; x < overlay.image.width() && !letters; ++x) {
            letters =
                qGray(overlay.image.pixel(x, y)) > 200 && qAlpha(overlay.image.pixel(x, y)) > 200;
        }
        // Adds one only where a row with letters follows a row without, so rows yes, yes, no, yes
        // count as two lines. Lines need an empty row between them to be told apart.
        lines += letters && !inLine;
        inLine = letters;
    }
    return lines;
}

// How many rows the first line of white letters spans.
int letterHeight(const WordsOverlay& overlay)
{
    int first = -1;
    for (int y = 0; y < overlay.image.height(); ++y) {
        bool letters = false;
        for (int x = 0; x < overlay.image.width() && !letters; ++x) {
            letters = qGray(overlay.image.pixel(x, y)) > 200;
        }
        // first stays -1 until a row holds a letter; the next row without one ends the
        // measurement, so later lines of text do not count.
        if (letters && first < 0) {
            first = y;
        } else if (!letters && first >= 0) {
            return y - first;
        }
    }
    return 0;
}

QString repeated(const QString& text, int times)
{
    QString all;
    for (int i = 0; i < times; ++i) {
        all += text;
    }
    return all;
}

}  // namespace

// The letters against what stands right beside them on the band, on a white, a grey and a black
// photo.
TEST(CaptionDrawing, WhiteLettersStandOutOnWhiteAndDarkPhotosAlike)
{
    // Qt needs its GUI application object before it can work with fonts.
    needGuiApplication();
    const WordsOverlay overlay = layOutWords({.words = u"HELLO 你好"_qs}, kLandscape, false);
    for (const int photo : {255, 128, 0}) {
        // The overlay is laid out once, but drawing changes the frame, so each photo gets a fresh
        // one.
        cv::Mat frame(kLandscape.height, kLandscape.width, CV_8UC3, cv::Scalar::all(photo));
        drawWords(overlay, frame);
        const cv::Rect area(overlay.at.x(), overlay.at.y(), overlay.image.width(),
                            overlay.image.height());
        double letters = 0;
        for (int y = area.y; y < area.y + area.height; ++y) {
            for (int x = area.x; x < area.x + area.width; ++x) {
                // The brightest pixel stands for the letters, since the area also takes in the
                // darker band around them.
                letters = std::max(letters, luminance(frame.at<cv::Vec3b>(y, x)));
            }
        }
        // Left of the letters, within the band's padding.
        const double band = luminance(frame.at<cv::Vec3b>(area.y + area.height / 2, area.x + 4));
        const double measured = contrast(letters, band);
        std::cout << "photo " << photo << ": letters against the band " << measured << " : 1\n";
        // 4.5 : 1 is WCAG's AA minimum for text of normal size.
        EXPECT_GE(measured, 4.5) << "photo " << photo;
    }
}

TEST(CaptionDrawing, WrapsToTwoLinesAtMostInsideTheMargins)
{
    needGuiApplication();
    // One line count per text has to hold in both frames. The Chinese text and the run of H have
    // no blank to break at, so a line must be able to end inside them.
    const struct {
        const char* what;
        PictureWords words;
        int lines;
    } cases[] = {
        {"short", {.words = u"HELLO"_qs}, 1},
        {"long Latin words", {.words = repeated(u"HELLO WORLD "_qs, 40)}, 2},
        {"long Chinese without a blank", {.words = repeated(u"湖边的早晨"_qs, 60)}, 2},
        {"one word longer than a line", {.words = repeated(u"H"_qs, 400)}, 2},
        {"the date kept after long words",
         {.words = repeated(u"HELLO "_qs, 80), .date = u"1 MAY 2024"_qs},
         2},
    };
    for (const FrameSize frame : {kLandscape, kPortrait}) {
        const bool portrait = frame.height > frame.width;
        for (const auto& c : cases) {
            const WordsOverlay overlay = layOutWords(c.words, frame, portrait);
            EXPECT_EQ(linesOfLetters(overlay), c.lines) << c.what;
            // The side margins are 6 % of the width; below stays 16 % of a portrait frame and
            // 7 % of a landscape one.
            EXPECT_GE(overlay.at.x(), frame.width * 0.06 - 1) << c.what;
            // The one pixel of slack allows for rounding to whole pixels: for a width of 1920 the
            // right limit is 1804.8 + 1.
            EXPECT_LE(overlay.at.x() + overlay.image.width(), frame.width * 0.94 + 1) << c.what;
            EXPECT_LE(overlay.at.y() + overlay.image.height(),
                      frame.height * (portrait ? 0.84 : 0.93) + 1)
                << c.what;
        }
    }
}

TEST(CaptionDrawing, TheTitleStandsLargerAboveTheCaption)
{
    needGuiApplication();
    // The same word serves as caption and as title, so that their letter heights can be compared
    // directly.
    const WordsOverlay caption = layOutWords({.words = u"HELLO"_qs}, kPortrait, true);
    const WordsOverlay title = layOutWords({.title = u"HELLO"_qs}, kPortrait, true);
    EXPECT_GT(letterHeight(title), letterHeight(caption) * 1.5);
    // The two are laid out separately, yet the title has to end above the top of the caption, or
    // they would overlap in one frame.
    EXPECT_LT(title.at.y() + title.image.height(), caption.at.y());
    // With nothing to write the image is null, not an empty band.
    EXPECT_TRUE(layOutWords({}, kPortrait, true).image.isNull());
}
