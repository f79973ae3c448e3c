// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What is done to the music beyond cutting it to length. Each is off unless the user turns it
// on; with both off the music's stream is cut unchanged.
struct MusicEffects {
    bool fadeOut = false;  // the cut's last 2 s fade to silence
    bool loop = false;     // a song shorter than the cut plays again from its start
    bool operator==(const MusicEffects&) const = default;
};
