// SPDX-License-Identifier: GPL-3.0-or-later

#include "video/encoding.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <system_error>

#include "av/av_error.h"
#include "base/file_helpers.h"
#include "base/path_text.h"
#include "base/work_folders.h"
#include "frames/effect_timeline.h"
#include "frames/frame_reader.h"
#include "video/effect_frames.h"
#include "video/frame_coding.h"
#include "video/video_check.h"
#include "video/video_file_writer.h"

namespace {

constexpr double kAfterReleasePause = 1.0;

// Hands the heap's free memory back to the system. The stages before leave much of theirs
// (the fitting's decoded pictures) in the heap, and the encoder's frames come on top of it.
void releaseFreeMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

void removeQuietly(const std::string& videopath)
{
    std::error_code ignored;
    std::filesystem::remove(pathOf(videopath), ignored);
}

// What the writer left at videopath is no video: it goes, and the job stops.
[[noreturn]] void discardVideo(const std::string& videopath, const std::string& fault)
{
    removeQuietly(videopath);
    throw std::runtime_error(fault);
}

using FrameWriting = std::function<void(VideoFileWriter& writer)>;

void writeVideo(const std::string& videopath, int framesPerSecond, FrameSize frameSize,
                const JobEnvironment& env, const EncoderSettings& settings,
                const FrameWriting& writeFrames)
{
    VideoFileWriter writer(videopath, frameSize, framesPerSecond, settings);
    if (writer.fellBack()) {
        *env.err << "vexilo: FFmpeg's libraries have no " << settings.encoder
                 << " encoder: the video is MPEG-4 Part 2 (" << writer.encoderName()
                 << "), which browsers do not play" << std::endl;
    }
    writeFrames(writer);
    writer.finish();
}

// Writes, pauses and judges the video: what the two ways of making frames share.
void encodeFrames(const std::string& videopath, long long frameCount, int framesPerSecond,
                  const std::optional<FrameSize>& frameSize, const JobEnvironment& env,
                  const EncoderSettings& settings, const FrameWriting& writeFrames)
{
    if (!frameSize) {
        throw std::runtime_error("no picture was fitted, so there is no frame size for the video " +
                                 videopath);
    }
    releaseFreeMemory();
    try {
        writeVideo(videopath, framesPerSecond, *frameSize, env, settings, writeFrames);
    } catch (const AvError& failure) {
        discardVideo(videopath, "cannot write the video " + videopath + ": " + failure.what());
    } catch (...) {
        removeQuietly(videopath);  // stopped: what was written has no index
        throw;
    }
    // The encoder's frames (some 11 MB each at 1080 x 1920) go back to the system now rather
    // than stay in the heap, where a window making one video after another would keep them.
    releaseFreeMemory();

    env.pause(kAfterReleasePause);
    waitSettled(videopath, env.pause);
    if (const std::string fault = videoFault(videopath, frameCount); !fault.empty()) {
        discardVideo(videopath, fault);
    }
}

}  // namespace

void encodeVideo(const std::string& newpicsdir, const std::string& videopath, long long frameCount,
                 int framesPerSecond, const std::optional<FrameSize>& frameSize,
                 StatusChannel& status, const JobEnvironment& env, const EncoderSettings& settings,
                 const ProgressClock& clock)
{
    encodeFrames(videopath, frameCount, framesPerSecond, frameSize, env, settings,
                 [&](VideoFileWriter& writer) {
                     FrameFileReader frames(newpicsdir);
                     EncodingProgress progress(status, frameCount, clock);
                     for (long long k = 1; k <= frameCount; ++k) {
                         const cv::Mat frame = frames.read(k);
                         throwIfStopped(env.stop);
                         // A frame that cannot be read is left out: the check finds the video
                         // short.
                         if (frames.repeatsPrevious() && writer.framesWritten() > 0) {
                             writer.writeAgain();
                         } else if (!frame.empty()) {
                             writer.write(frame);
                         }
                         progress.framesDone(k);
                     }
                 });
}

void encodeVideo(const std::string& newpicsdir, const std::string& videopath,
                 const FrameList& frames, const FrameEffects& effects, int framesPerSecond,
                 const std::optional<FrameSize>& frameSize, StatusChannel& status,
                 const JobEnvironment& env, const EncoderSettings& settings,
                 const ProgressClock& clock)
{
    if (effects == FrameEffects{}) {
        encodeVideo(newpicsdir, videopath, frameCount(frames), framesPerSecond, frameSize, status,
                    env, settings, clock);
        return;
    }
    std::vector<long long> runLengths;
    std::vector<std::string> pictures;  // each run's first frame file
    std::vector<std::string> wordsLayers;
    long long firstFrame = 1;
    for (const FrameRun& run : frames) {
        pictures.push_back(framePath(newpicsdir, firstFrame));
        wordsLayers.push_back(run.wordsLayer);
        runLengths.push_back(run.frames);
        firstFrame += run.frames;
    }
    const EffectTimeline timeline(runLengths, effects);
    const EncoderSettings effectSettings = forEffects(settings, effects);
    encodeFrames(videopath, timeline.frameCount(), framesPerSecond, frameSize, env, effectSettings,
                 [&](VideoFileWriter& writer) {
                     EffectFrames drawing(pictures, evenFrameSize(*frameSize), wordsLayers);
                     EncodingProgress progress(status, timeline.frameCount(), clock);
                     const std::vector<FrameCoding> codings =
                         frameCodings(timeline, effectSettings, groupFrames(framesPerSecond));
                     std::optional<FrameLook> previous;
                     for (long long k = 0; k < timeline.frameCount(); ++k) {
                         const FrameLook look = timeline.look(k);
                         throwIfStopped(env.stop);
                         const FrameCoding& coding = codings[k];
                         // A frame that looks as the one before (a picture held still) is not drawn
                         // and converted again.
                         if (look == previous) {
                             writer.writeAgain(coding);
                         } else {
                             writer.write(
                                 [&](AVFrame& frame) {
                                     YuvPlanes planes = planesOf(frame);
                                     drawing.draw(look, planes);
                                 },
                                 coding);
                         }
                         previous = look;
                         progress.framesDone(k + 1);
                     }
                 });
}
