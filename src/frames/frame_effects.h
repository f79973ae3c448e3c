// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What the frames show beyond each picture held still, cut hard to the next. Each is off
// unless the user turns it on; with both off the video is the plain slideshow.
struct FrameEffects {
    bool crossfade = false;  // half a second's blend from one picture into the next
    bool zoom = false;       // each picture zooms in slowly about the frame's centre
    bool operator==(const FrameEffects&) const = default;
};
