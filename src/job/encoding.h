#pragma once

#include <optional>
#include <stop_token>
#include <string>

#include "job/cancellation.h"
#include "job/frame_size.h"

// Encodes frames 1 to frameCount, read from workingFolder/newpics/<k>.png in numeric
// order, into newvideodir/finalcut.mp4 (FourCC DIVX, framesPerSecond, frameSize), then
// pauses 1 s and waits until the file has settled. Throws before opening the writer when
// there is no frame size; throws JobCancelled when stop is requested.
void encodeVideo(const std::string& workingFolder, const std::string& newvideodir,
                 long long frameCount, int framesPerSecond,
                 const std::optional<FrameSize>& frameSize, const PauseFn& pause,
                 const std::stop_token& stop);
