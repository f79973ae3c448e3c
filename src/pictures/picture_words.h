// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>

#include "pictures/caption_drawing.h"
#include "pictures/captions_file.h"

// The words a video puts on its pictures, each off or empty unless the user asks for it.
struct CaptionOptions {
    bool captions = false;  // each picture's own words
    bool date = false;      // the day each picture was taken
    std::string title;      // over the first picture, UTF-8
    // The words are kept apart from the fitted pictures, to be drawn over each frame as drawn
    // (a zoom's), rather than drawn into the fitted pictures.
    bool apart = false;

    bool any() const { return captions || date || !title.empty(); }
};

// The words of the picture at path: with options.captions, its line of the folder's captions
// file, else the words it carries (pictureDescription); with options.date, the day it was taken
// (dayTaken) written in the user's language; over the first picture, the title. Each cleaned
// (cleanWords).
PictureWords pictureWords(const std::string& path, bool first, const CaptionOptions& options,
                          const CaptionsFile& captionsFile);
