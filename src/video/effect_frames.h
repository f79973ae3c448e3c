// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "base/frame_size.h"
#include "frames/effect_timeline.h"
#include "frames/yuv_planes.h"
#include "video/yuv_converter.h"

// Draws the frames of a video with effects (EffectTimeline) from the fitted pictures, held in
// memory as yuv420p planes: the picture of each run is read from its file (pictures, one per
// run, as the frame files the job writes) and converted once, as the plain video's frames are,
// and only the pictures of the runs at hand are kept (two while a crossfade joins them).
class EffectFrames {
public:
    EffectFrames(std::vector<std::string> pictures, FrameSize videoSize);

    // Draws what look shows into target, a frame of the video's size. Throws naming the frame
    // file when a picture cannot be read.
    void draw(const FrameLook& look, YuvPlanes& target);

private:
    const YuvPlanes& picture(std::size_t run);
    // The picture as look shows it: the held picture itself at its own scale, else drawn
    // into scratch.
    const YuvPlanes& shown(const PictureLook& look, YuvPlanes& scratch);

    std::vector<std::string> pictureFiles_;
    YuvConverter converter_;
    std::map<std::size_t, YuvPlanes> pictures_;
    YuvPlanes scratch_[2];
};
