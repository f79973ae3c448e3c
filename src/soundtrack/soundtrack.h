// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>

#include "base/job_environment.h"
#include "base/status_channel.h"
#include "base/work_folders.h"
#include "soundtrack/music_effects.h"

// The cut length in seconds for a video of videotime seconds: videotime + 1, however long
// the video. Throws when videotime + 1 is negative.
long long cutSeconds(int videotime);

// The cut length as FFmpeg is given it: cutSeconds as a whole number of seconds ("11").
std::string cutLength(int videotime);

enum class SoundtrackOutcome { merged, failed };

// Gives the silent video (folders.videopath) a soundtrack cut from musicpath into
// folders.cutmusicpath with the ffmpeg program of the working folder, looped and faded out
// as effects say, leaving folders.finalvideopath. Writes "开始添加音乐~" and then
// "添加完成~", or "添加音乐失败~" when no merged video came of it, in which case the silent
// video is kept whole and the reason goes to *env.err, ending with FFmpeg's own last error
// lines when it failed with some. A cut counts only when ffmpeg exited by itself with
// status 0 and left a cut file that is not empty. A merge counts when its final.mp4 is
// complete (a whole video as long as the silent one, with an audio stream), whether ffmpeg
// exited by itself with status 0 or still ran after its file had held still and it had
// stopped working, and was ended. Ends every process it started before it returns or
// throws. Throws after "开始添加音乐~" when the cut length cannot be formed, and
// JobCancelled once env.stop is requested before the merge has exited (or been judged);
// what it throws leaves the silent video and none of its own files (no cut music, no
// unfinished final.mp4). A stop after that ends its waits early: the merge's file is judged
// at once (one still running is ended first, as after the pause) and the stage ends as it
// would, leaving out only the status writes the stop refuses.
SoundtrackOutcome addSoundtrack(int videotime, const std::string& musicpath,
                                const MusicEffects& effects, const WorkFolders& folders,
                                StatusChannel& status, const JobEnvironment& env);
