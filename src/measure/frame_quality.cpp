// SPDX-License-Identifier: GPL-3.0-or-later

#include "measure/frame_quality.h"

#include <functional>
#include <optional>
#include <stdexcept>

#include <opencv2/imgproc.hpp>

#include "frames/effect_timeline.h"
#include "measure/decoded_video.h"
#include "measure/psnr.h"
#include "video/effect_frames.h"

namespace {

// Hands each decoded frame of the video at path to compare with the frame as drawn and whether
// that was drawn anew (it differs from the frame before's), and the frame's type of picture.
void compareFrames(const std::string& path, const std::vector<std::string>& pictures,
                   const std::vector<long long>& runLengths, const FrameEffects& effects,
                   FrameSize frameSize, const std::vector<std::string>& wordsLayers,
                   const std::function<void(const YuvPlanes& drawn, bool drawnAnew,
                                            const YuvPlanes& decoded, char pictureType)>& compare)
{
    const EffectTimeline timeline(runLengths, effects);
    // Drawn and decoded planes are compared sample by sample, so their sizes must match; yuv420p
    // halves its chroma planes each way, hence the even sides.
    const FrameSize videoSize = evenFrameSize(frameSize);
    EffectFrames drawing(pictures, videoSize, wordsLayers);
    YuvPlanes drawn = newPlanes(videoSize);
    // Empty until the first frame, which therefore counts as drawn anew, so compare is not handed
    // planes that were never drawn.
    std::optional<FrameLook> previous;
    long long k = 0;
    decodeTypedVideo(path, [&](const YuvPlanes& decoded, char pictureType) {
        // Checked before the look is asked for, so the timeline gets no index past its end: with
        // 50 frames drawn, a 51st decoded one arrives with k at 50 and throws.
        if (k >= timeline.frameCount()) {
            throw std::runtime_error("more frames in " + path + " than drawn");
        }
        const FrameLook look = timeline.look(k++);
        // A run of equal looks is drawn once, and drawn keeps its pixels for the frames that
        // follow.
        const bool anew = look != previous;
        if (anew) {
            drawing.draw(look, drawn);
            previous = look;
        }
        compare(drawn, anew, decoded, pictureType);
    });
    // Only a video that is too short gets here with a different count; one too long has already
    // thrown above.
    if (k != timeline.frameCount()) {
        throw std::runtime_error(path + " holds " + std::to_string(k) + " frames, not " +
                                 std::to_string(timeline.frameCount()));
    }
}

cv::Mat laplacianOf(const cv::Mat& plane)
{
    cv::Mat laplacian;
    // Floating point keeps the negative values that 8 bits would clip to 0: a pixel of 200 among
    // neighbours of 100 gives 4 * 100 - 4 * 200 = -400.
    cv::Laplacian(plane, laplacian, CV_32F);
    return laplacian;
}

double variance(const cv::Mat& values)
{
    cv::Scalar mean, deviation;
    cv::meanStdDev(values, mean, deviation);
    // The values have one channel, so only element 0 counts; the deviation is squared to get the
    // variance.
    return deviation[0] * deviation[0];
}

}  // namespace

std::vector<double> framePsnrs(const std::string& path, const std::vector<std::string>& pictures,
                               const std::vector<long long>& runLengths,
                               const FrameEffects& effects, FrameSize frameSize,
                               const std::vector<std::string>& wordsLayers)
{
    std::vector<double> psnrs;
    compareFrames(path, pictures, runLengths, effects, frameSize, wordsLayers,
                  [&](const YuvPlanes& drawn, bool, const YuvPlanes& decoded, char) {
                      psnrs.push_back(psnr(drawn, decoded));
                  });
    return psnrs;
}

std::vector<FrameMeasure> frameMeasures(const std::string& path,
                                        const std::vector<std::string>& pictures,
                                        const std::vector<long long>& runLengths,
                                        const FrameEffects& effects, FrameSize frameSize,
                                        const std::vector<std::string>& wordsLayers)
{
    std::vector<FrameMeasure> measures;
    // The drawn frame's figures outlive each callback and are worked out again only when the
    // drawing changes. The first frame comes as drawn anew, so they are set before their first
    // use.
    cv::Mat drawnLaplacian;
    double drawnVariance = 0;
    double drawnSquares = 0;
    compareFrames(
        path, pictures, runLengths, effects, frameSize, wordsLayers,
        [&](const YuvPlanes& drawn, bool drawnAnew, const YuvPlanes& decoded, char pictureType) {
            if (drawnAnew) {
                drawnLaplacian = laplacianOf(drawn[0]);
                drawnVariance = variance(drawnLaplacian);
                drawnSquares = drawnLaplacian.dot(drawnLaplacian);
            }
            const cv::Mat laplacian = laplacianOf(decoded[0]);
            // Were the decoded Laplacian exactly half the drawn one everywhere, sharpness would be
            // 0.25, as variance goes with the square, and the kept detail 0.5. The tests for zero
            // avoid dividing by it when the drawn luma is flat.
            measures.push_back(
                {psnr(drawn, decoded),
                 drawnVariance > 0 ? variance(laplacian) / drawnVariance : 1.0,
                 drawnSquares > 0 ? laplacian.dot(drawnLaplacian) / drawnSquares : 1.0,
                 pictureType});
        });
    return measures;
}
