// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Width and height of every fitted picture and every frame, in pixels.
struct FrameSize {
    int width = 0;
    int height = 0;
    bool operator==(const FrameSize&) const = default;
};
