#pragma once

#include <optional>
#include <stop_token>
#include <string>

#include "base/frame_size.h"

// Fits every entry of the picture folder, in listing order (listFolder: by name), to the frame of
// the orientation (colorx 1 portrait, fitted to the width; 0 landscape, fitted to the height) and
// saves each as its fitted picture in workingFolder's midpics, a later entry replacing an earlier
// one of the same stem. Stops at the first entry, in listing order, that cannot be fitted
// (throwing), leaving the pictures fitted before it. Returns the frame size, or nothing when
// the folder is empty. Throws JobCancelled when stop is requested.
std::optional<FrameSize> fitPictureFolder(const std::string& orpicsdir, int colorx, int orWidth,
                                          int orHeight, const std::string& workingFolder,
                                          const std::stop_token& stop);
