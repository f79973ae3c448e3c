// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QImage>
#include <QPoint>
#include <QString>
#include <opencv2/core.hpp>

#include "base/frame_size.h"

// The words one picture shows, each cleaned (cleanWords) or empty.
struct PictureWords {
    QString words;  // its caption
    QString date;   // the day it was taken, written (writtenDate)
    QString title;  // the video's title, over the first picture only

    bool empty() const { return words.isEmpty() && date.isEmpty() && title.isEmpty(); }
};

// Words laid out and drawn once for a frame: a premultiplied ARGB picture of the part of the
// frame they cover, placed at `at`.
struct WordsOverlay {
    QImage image;
    QPoint at;
};

// Lays out and draws the words of a picture for a frame of the given size, through Qt's text
// layout, in the first of a CJK font the package brings and the system's own fonts that has
// the characters. White letters with a soft shadow on a translucent dark band, legible on a
// white photo as on a dark one; sized to the frame's shorter side. The caption (the words, then
// the date after them) is wrapped at word boundaries and between CJK characters, centred, at
// most two lines, the words shortened with an ellipsis when they would need more (the date
// stays whole). It sits above the bottom margin, which a portrait frame makes tall enough to
// keep clear of the controls phone apps draw there. The title, larger, stands in the upper
// third. Needs a QGuiApplication (throws std::logic_error without one); safe on several threads
// at once. An empty overlay (null image) for words that are all empty.
WordsOverlay layOutWords(const PictureWords& words, FrameSize frame, bool portrait);

// Draws the overlay over picture (CV_8UC3, BGR, of the frame's size), clipped to it.
void drawWords(const WordsOverlay& overlay, cv::Mat& picture);

// The overlay as a frame-sized picture with straight alpha (CV_8UC4, BGRA, transparent where
// it draws nothing).
cv::Mat wordsLayer(const WordsOverlay& overlay, FrameSize frame);
