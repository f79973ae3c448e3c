// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>
#include <vector>

#include "base/frame_size.h"
#include "frames/frame_effects.h"

// The PSNR (psnr of frames/yuv_planes) of each frame of the video at path against the frame as
// encodeVideo draws it, in yuv420p, for runs of runLengths frames of pictures (the fitted
// pictures' files, one per run) with effects, at frameSize: with no effect, the pictures held
// still, as the plain video shows them; with wordsLayers (one per run, empty for none), each
// run's words drawn over its pictures as shown. Throws when the video cannot be decoded or holds
// another number of frames.
std::vector<double> framePsnrs(const std::string& path, const std::vector<std::string>& pictures,
                               const std::vector<long long>& runLengths,
                               const FrameEffects& effects, FrameSize frameSize,
                               const std::vector<std::string>& wordsLayers = {});

// One frame of a video against the frame as drawn: its PSNR, as framePsnrs gives it; its
// sharpness, the variance of the Laplacian of its luma over that of the drawn frame's (1 where
// the coding kept the fine detail as drawn, less where it smoothed it, more where its errors
// add detail of their own); the detail it kept, the drawn frame's Laplacian projected onto the
// decoded frame's (their dot product over the drawn one's own), which errors unlike the
// drawn detail do not raise; and the type of picture it was coded as ('I', 'P' or 'B'). Both
// are 1 for a drawn frame without any detail.
struct FrameMeasure {
    double psnr = 0;
    double sharpness = 0;
    double keptDetail = 0;
    char pictureType = '?';
};

// Each frame of the video at path measured against the frame as drawn, drawn and checked as
// framePsnrs does.
std::vector<FrameMeasure> frameMeasures(const std::string& path,
                                        const std::vector<std::string>& pictures,
                                        const std::vector<long long>& runLengths,
                                        const FrameEffects& effects, FrameSize frameSize,
                                        const std::vector<std::string>& wordsLayers = {});
