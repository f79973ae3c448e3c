// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <optional>
#include <string>

#include "base/frame_size.h"
#include "base/job_environment.h"
#include "base/status_channel.h"
#include "frames/frame_effects.h"
#include "frames/schedule.h"
#include "video/encoding_progress.h"
#include "video/video_encoder.h"

// Encodes frames 1 to frameCount, read from newpicsdir/<k>.png in numeric order, into videopath:
// an MP4 file of H.264 (High profile, yuv420p, BT.709) at framesPerSecond and frameSize (less an
// odd column or row), its index at the front, through FFmpeg's libraries (VideoFileWriter). A
// frame file that is the same picture as the one before (FrameFileReader) is not converted
// again. When the encoder of the settings is missing, FFmpeg's MPEG-4 Part 2 encoder stands in,
// and one line on env.err says so. Between 70 and 100 the progress follows the frames written
// (EncodingProgress, on status). Then pauses 1 s and waits until the file has settled.
// Throws before opening the file when there is no frame size; throws JobCancelled when stop is
// requested, between frames, removing what was written. When the file cannot be opened or
// written (the libraries' reason is given), or the settled file is not a whole video of
// frameCount frames (a frame file that cannot be read leaves its frame out), removes what is
// there and throws, naming the file.
void encodeVideo(const std::string& newpicsdir, const std::string& videopath, long long frameCount,
                 int framesPerSecond, const std::optional<FrameSize>& frameSize,
                 StatusChannel& status, const JobEnvironment& env,
                 const EncoderSettings& settings = {}, const ProgressClock& clock = steadyNow);

// Encodes the frames of frames (one run a picture, its frame files in newpicsdir) as the
// encodeVideo above does, with effects: with none, exactly as it does; with crossfade or zoom
// the frames are drawn from the fitted pictures as EffectTimeline says (video/effect_frames),
// each run's words layer (FrameRun::wordsLayer) drawn over its pictures as shown,
// each distinct frame converted once, and encoded with forEffects(settings, effects), each frame
// as frameCoding says (video/frame_coding). Throws, naming the file, when a picture's frame file
// cannot be read.
void encodeVideo(const std::string& newpicsdir, const std::string& videopath,
                 const FrameList& frames, const FrameEffects& effects, int framesPerSecond,
                 const std::optional<FrameSize>& frameSize, StatusChannel& status,
                 const JobEnvironment& env, const EncoderSettings& settings = {},
                 const ProgressClock& clock = steadyNow);
