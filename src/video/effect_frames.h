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
// and only the pictures of the runs at hand are kept (two while a crossfade joins them). A run
// with a words layer (wordsLayers, one per run or none at all; empty for a run without) has its
// words drawn over each of its pictures as shown, zoomed or not, so that they stay still while
// the picture zooms and fade with it in a crossfade; each layer is read once, with its picture.
class EffectFrames {
public:
    EffectFrames(std::vector<std::string> pictures, FrameSize videoSize,
                 std::vector<std::string> wordsLayers = {});

    // Draws what look shows into target, a frame of the video's size. Throws naming the frame
    // file when a picture cannot be read.
    void draw(const FrameLook& look, YuvPlanes& target);

private:
    const YuvPlanes& picture(std::size_t run);
    // The words over the picture of run, nothing when it has none; read with the picture.
    const YuvOverlay* words(std::size_t run) const;
    // The picture as look shows it: the held picture itself at its own scale, else drawn
    // into scratch.
    const YuvPlanes& shown(const PictureLook& look, YuvPlanes& scratch);

    std::vector<std::string> pictureFiles_;
    std::vector<std::string> wordsFiles_;
    YuvConverter converter_;
    std::map<std::size_t, YuvPlanes> pictures_;
    std::map<std::size_t, YuvOverlay> words_;
    YuvPlanes scratch_[2];
};
