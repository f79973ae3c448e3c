#pragma once

#include <optional>
#include <stop_token>
#include <string>

#include "base/cancellation.h"
#include "base/frame_size.h"

// Encodes frames 1 to frameCount, read from newpicsdir/<k>.png in numeric order, into videopath
// (FourCC DIVX, framesPerSecond, frameSize), then pauses 1 s and waits until the file has settled.
// Throws before opening the writer when there is no frame size; throws JobCancelled when stop is
// requested. When the writer cannot open videopath, or the settled file is not a whole video of
// frameCount frames (a disk that filled up cuts it short), removes what is there and throws, naming
// the file.
void encodeVideo(const std::string& newpicsdir, const std::string& videopath, long long frameCount,
                 int framesPerSecond, const std::optional<FrameSize>& frameSize,
                 const PauseFn& pause, const std::stop_token& stop);
