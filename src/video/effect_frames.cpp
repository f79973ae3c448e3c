// SPDX-License-Identifier: GPL-3.0-or-later

#include "video/effect_frames.h"

#include <stdexcept>

#include <opencv2/imgcodecs.hpp>

EffectFrames::EffectFrames(std::vector<std::string> pictures, FrameSize videoSize)
    : pictureFiles_(std::move(pictures)), converter_(videoSize)
{
    for (YuvPlanes& planes : scratch_) {
        planes = newPlanes(videoSize);
    }
}

const YuvPlanes& EffectFrames::picture(std::size_t run)
{
    if (const auto held = pictures_.find(run); held != pictures_.end()) {
        return held->second;
    }
    // The video moves forward: pictures of runs before the one before are done with.
    std::erase_if(pictures_, [run](const auto& held) { return held.first + 1 < run; });
    const std::string& path = pictureFiles_.at(run);
    const cv::Mat fitted = cv::imread(path, cv::IMREAD_COLOR);
    if (fitted.empty()) {
        throw std::runtime_error("cannot read the frame file " + path);
    }
    return pictures_[run] = copyOf(planesOf(converter_.convert(fitted)));
}

void EffectFrames::drawPicture(const PictureLook& look, YuvPlanes& target)
{
    drawZoomed(picture(look.run), look.scale, target);
}

void EffectFrames::draw(const FrameLook& look, YuvPlanes& target)
{
    if (!look.next) {
        drawPicture(look.picture, target);
        return;
    }
    drawPicture(look.picture, scratch_[0]);
    drawPicture(*look.next, scratch_[1]);
    drawBlend(scratch_[0], scratch_[1], look.amount, target);
}
