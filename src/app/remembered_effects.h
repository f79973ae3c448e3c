// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>

#include "frames/frame_effects.h"
#include "pictures/picture_order.h"
#include "soundtrack/music_effects.h"

// The effects a job's user turns on, as the window offers them, with the pictures' order and
// the words on them.
struct ChosenEffects {
    FrameEffects frame;
    MusicEffects music;
    PictureOrder order = PictureOrder::name;
    bool captions = false;
    bool date = false;
    std::string title;  // UTF-8
    bool operator==(const ChosenEffects&) const = default;
};

// The effects (and order and words) the window's user chose last, kept between runs in the user's
// settings of the program (QSettings, under the names nameProgram gives, app/start_options.h); all
// off when none were kept. Needs an application object.
ChosenEffects rememberedEffects();
void rememberEffects(const ChosenEffects& effects);
