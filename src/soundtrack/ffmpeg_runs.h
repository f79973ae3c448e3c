// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

inline constexpr std::chrono::seconds kFadeOutLength{2};

// The FFmpeg program of the working folder, by its full path: never looked up on the search
// path, so a job always runs the copy that was installed beside it.
std::string ffmpegPath(const std::string& workingFolder);

// The cut: the music from its start for length (whole seconds), its audio stored with codec
// ("copy" keeps the stream unchanged) in cutmusicpath.
std::vector<std::string> cutArguments(const std::string& musicpath, const std::string& length,
                                      const std::string& codec, const std::string& cutmusicpath);

// The fade-out of a cut of cutSeconds, as FFmpeg's afade filter: over the last
// kFadeOutLength of what sounds, which ends with the cut, or with the song (songLength) when
// the song is shorter and not looped; over all of it when that is shorter. A song of unknown
// length counts as long as the cut. Empty when nothing sounds.
std::string fadeOutFilter(long long cutSeconds, std::optional<std::chrono::microseconds> songLength,
                          bool loop);

// The cut when the music is looped or faded: as above, but the song played again from its
// start (-stream_loop, its samples stamped afresh) for as long as the cut lasts when loop
// is set, fadeFilter applied when it is not empty, and the audio encoded as MP3 (libmp3lame, its
// best variable-rate quality), since a copied stream can be neither.
std::vector<std::string> cutArguments(const std::string& musicpath, const std::string& length,
                                      bool loop, const std::string& fadeFilter,
                                      const std::string& cutmusicpath);

// The merge: the video stream of videopath copied, the cut music encoded as AAC, the index
// moved to the front of the file (as in videopath), so players can start before the end.
std::vector<std::string> mergeArguments(const std::string& videopath,
                                        const std::string& cutmusicpath,
                                        const std::string& finalvideopath);
