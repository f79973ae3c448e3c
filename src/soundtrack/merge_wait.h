// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <stop_token>
#include <string>

#include "base/cancellation.h"
#include "base/child_process.h"

inline constexpr double kMergeInterval = 4.0;

// Waits for the merge writing finalvideopath: returns on the first two readings,
// kMergeInterval apart, that agree on the file's size and between which the merge either
// exited or used no processor time. (FFmpeg's pass that moves the index to the front
// rewrites the file at one size: a merge in that pass is still working.) Where the
// processor time cannot be read, the size alone decides. A missing file is no reading;
// while it is missing the merge process is watched instead of pausing, and the wait gives
// up once the merge has exited (or never started) without making the file. Throws
// JobCancelled when stop is requested.
void waitForMerge(const std::string& finalvideopath, ChildProcess& merge, const PauseFn& pause,
                  const std::stop_token& stop);
