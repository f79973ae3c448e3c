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
// memory as yuv420p planes: each picture is read from its run's first frame file
// (newpicsdir/<k>.png) and converted once, and only the pictures of the runs at hand are
// kept (two while a crossfade joins them).
class EffectFrames {
public:
    EffectFrames(std::string newpicsdir, const std::vector<long long>& runLengths,
                 FrameSize videoSize);

    // Draws what look shows into target, a frame of the video's size. Throws naming the frame
    // file when a picture cannot be read.
    void draw(const FrameLook& look, YuvPlanes& target);

private:
    const YuvPlanes& picture(std::size_t run);
    void drawPicture(const PictureLook& look, YuvPlanes& target);

    std::string newpicsdir_;
    std::vector<long long> firstFrames_;  // each run's first frame number, from 1
    YuvConverter converter_;
    std::map<std::size_t, YuvPlanes> pictures_;
    YuvPlanes scratch_[2];
};
