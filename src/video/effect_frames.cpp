// SPDX-License-Identifier: GPL-3.0-or-later

#include "video/effect_frames.h"

#include <stdexcept>
#include <vector>

#include <opencv2/imgcodecs.hpp>

#include "base/file_helpers.h"

EffectFrames::EffectFrames(std::vector<std::string> pictures, FrameSize videoSize)
    : pictureFiles_(std::move(pictures)), converter_(videoSize)
{
}

const YuvPlanes& EffectFrames::picture(std::size_t run)
{
    if (const auto held = pictures_.find(run); held != pictures_.end()) {
        return held->second;
    }
    // The video moves forward: pictures of runs before the one before are done with.
    std::erase_if(pictures_, [run](const auto& held) { return held.first + 1 < run; });
    const std::string& path = pictureFiles_.at(run);
    std::vector<unsigned char> bytes;
    const cv::Mat fitted =
        readWholeFile(path, bytes) ? cv::imdecode(bytes, cv::IMREAD_COLOR) : cv::Mat();
    if (fitted.empty()) {
        throw std::runtime_error("cannot read the frame file " + path);
    }
    return pictures_[run] = copyOf(planesOf(converter_.convert(fitted)));
}

const YuvPlanes& EffectFrames::shown(const PictureLook& look, YuvPlanes& scratch)
{
    const YuvPlanes& whole = picture(look.run);
    if (look.scale == 1.0) {
        return whole;
    }
    drawZoomed(whole, look.scale, scratch);
    return scratch;
}

void EffectFrames::draw(const FrameLook& look, YuvPlanes& target)
{
    if (!look.next) {
        drawZoomed(picture(look.picture.run), look.picture.scale, target);
        return;
    }
    // The picture before is fetched first: fetching the next one keeps it.
    const YuvPlanes& before = shown(look.picture, scratch_[0]);
    const YuvPlanes& next = shown(*look.next, scratch_[1]);
    drawBlend(before, next, look.amount, target);
}
