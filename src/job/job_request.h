// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>

#include "frames/frame_effects.h"
#include "pictures/picture_order.h"
#include "soundtrack/music_effects.h"

// The inputs of one job, copied from the window at the start click: the four of every job,
// then the effects the user turned on.
struct JobRequest {
    int videotime = 0;      // length in whole seconds; 0 and negative values are possible
    std::string orpicsdir;  // picture folder, empty when none was chosen
    std::string musicpath;  // music file, empty when none was chosen
    int colorx = 0;         // 0 landscape, 1 portrait
    FrameEffects frameEffects;
    MusicEffects musicEffects;
    PictureOrder pictureOrder = PictureOrder::name;
    bool captions = false;      // each picture's words: captions.txt, else its own description
    bool dateCaptions = false;  // the day each picture was taken, written in the user's language
    std::string title;          // over the first picture, UTF-8; empty for none
};
