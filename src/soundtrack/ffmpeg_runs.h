// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>
#include <vector>

// The FFmpeg program of the working folder, by its full path: never looked up on the search
// path, so a job always runs the copy that was installed beside it.
std::string ffmpegPath(const std::string& workingFolder);

// The cut: the music from its start for length (whole seconds), its audio stored with codec
// ("copy" keeps the stream unchanged) in cutmusicpath.
std::vector<std::string> cutArguments(const std::string& musicpath, const std::string& length,
                                      const std::string& codec, const std::string& cutmusicpath);

// The merge: the video stream of videopath copied, the cut music encoded as AAC, the index
// moved to the front of the file (as in videopath), so players can start before the end.
std::vector<std::string> mergeArguments(const std::string& videopath,
                                        const std::string& cutmusicpath,
                                        const std::string& finalvideopath);
