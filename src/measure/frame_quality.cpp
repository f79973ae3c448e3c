// SPDX-License-Identifier: GPL-3.0-or-later

#include "measure/frame_quality.h"

#include <optional>
#include <stdexcept>

#include "frames/effect_timeline.h"
#include "measure/decoded_video.h"
#include "measure/psnr.h"
#include "video/effect_frames.h"

std::vector<double> framePsnrs(const std::string& path, const std::vector<std::string>& pictures,
                               const std::vector<long long>& runLengths,
                               const FrameEffects& effects, FrameSize frameSize,
                               const std::vector<std::string>& wordsLayers)
{
    const EffectTimeline timeline(runLengths, effects);
    const FrameSize videoSize = evenFrameSize(frameSize);
    EffectFrames drawing(pictures, videoSize, wordsLayers);
    YuvPlanes drawn = newPlanes(videoSize);
    std::optional<FrameLook> previous;
    std::vector<double> psnrs;
    decodeVideo(path, [&](const YuvPlanes& decoded) {
        const auto k = static_cast<long long>(psnrs.size());
        if (k >= timeline.frameCount()) {
            throw std::runtime_error("more frames in " + path + " than drawn");
        }
        const FrameLook look = timeline.look(k);
        if (look != previous) {
            drawing.draw(look, drawn);
            previous = look;
        }
        psnrs.push_back(psnr(drawn, decoded));
    });
    if (static_cast<long long>(psnrs.size()) != timeline.frameCount()) {
        throw std::runtime_error(path + " holds " + std::to_string(psnrs.size()) + " frames, not " +
                                 std::to_string(timeline.frameCount()));
    }
    return psnrs;
}
