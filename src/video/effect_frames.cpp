// SPDX-License-Identifier: GPL-3.0-or-later

#include "video/effect_frames.h"

#include <stdexcept>
#include <vector>

#include <opencv2/imgcodecs.hpp>

#include "base/file_helpers.h"
#include "video/words_layer.h"

// Draws each frame of a video with effects out of a small cache of converted pictures and their
// words. draw asks shown for each side of a crossfade, or draws a single picture straight into the
// target. Both get the planes from picture, which also loads the run's words layer, so words finds
// a layer only after picture was called for the same run. Runs are expected in rising order, since
// picture drops those further back.
EffectFrames::EffectFrames(std::vector<std::string> pictures, FrameSize videoSize,
                           std::vector<std::string> wordsLayers)
    : pictureFiles_(std::move(pictures)), wordsFiles_(std::move(wordsLayers)), converter_(videoSize)
{
}

const YuvOverlay* EffectFrames::words(std::size_t run) const
{
    const auto held = words_.find(run);
    return held == words_.end() ? nullptr : &held->second;
}

const YuvPlanes& EffectFrames::picture(std::size_t run)
{
    if (const auto held = pictures_.find(run); held != pictures_.end()) {
        return held->second;
    }
    // The video moves forward: pictures of runs before the one before are done with.
    std::erase_if(pictures_, [run](const auto& held) { return held.first + 1 < run; });
    // Words are dropped in step with their pictures: at run 5, runs 0 to 3 go and 4 stays. Adding
    // 1 to the key, rather than taking 1 from run, avoids unsigned wrap-around at run 0.
    std::erase_if(words_, [run](const auto& held) { return held.first + 1 < run; });
    if (run < wordsFiles_.size() && !wordsFiles_[run].empty()) {
        words_[run] = readWordsLayer(wordsFiles_[run]);
    }
    const std::string& path = pictureFiles_.at(run);
    std::vector<unsigned char> bytes;
    const cv::Mat fitted =
        readWholeFile(path, bytes) ? cv::imdecode(bytes, cv::IMREAD_COLOR) : cv::Mat();
    if (fitted.empty()) {
        throw std::runtime_error("cannot read the frame file " + path);
    }
    // The reference returned stays valid while other runs are added, as std::map does not move its
    // elements. It ends when its own run is erased.
    return pictures_[run] = copyOf(planesOf(converter_.convert(fitted)));
}

const YuvPlanes& EffectFrames::shown(const PictureLook& look, YuvPlanes& scratch)
{
    const YuvPlanes& whole = picture(look.run);
    const YuvOverlay* over = words(look.run);
    // The held picture can be handed out without a copy only when nothing is drawn on it. Words go
    // into scratch even at scale 1.0, or they would stay in the cached picture.
    if (look.scale == 1.0 && !over) {
        return whole;
    }
    drawZoomed(whole, look.scale, scratch);
    if (over) {
        drawOver(*over, scratch);
    }
    return scratch;
}

void EffectFrames::draw(const FrameLook& look, YuvPlanes& target)
{
    if (!look.next) {
        drawZoomed(picture(look.picture.run), look.picture.scale, target);
        if (const YuvOverlay* over = words(look.picture.run)) {
            drawOver(*over, target);
        }
        return;
    }
    // The picture before is fetched first: fetching the next one keeps it.
    const YuvPlanes& before = shown(look.picture, scratch_[0]);
    // Each side has its own scratch, because both pictures must exist at once for the blend.
    const YuvPlanes& next = shown(*look.next, scratch_[1]);
    drawBlend(before, next, look.amount, target);
}
