// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "frames/frame_effects.h"
#include "soundtrack/music_effects.h"

// The effects a job's user turns on, as the window offers them.
struct ChosenEffects {
    FrameEffects frame;
    MusicEffects music;
    bool operator==(const ChosenEffects&) const = default;
};

// The effects the window's user chose last, kept between runs in the user's settings of the
// program (QSettings, under the names nameProgram gives, app/start_options.h); all off when
// none were kept. Needs an application object.
ChosenEffects rememberedEffects();
void rememberEffects(const ChosenEffects& effects);
