// SPDX-License-Identifier: GPL-3.0-or-later

#include "soundtrack/music_cut.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "base/child_process.h"
#include "base/path_text.h"
#include "soundtrack/ffmpeg_runs.h"
#include "soundtrack/music_duration.h"

namespace fs = std::filesystem;

namespace {

bool isNonEmptyFile(const std::string& path)
{
    std::error_code error;
    const auto size = fs::file_size(pathOf(path), error);
    return !error && size > 0;
}

struct CutRun {
    bool started = false;
    bool made = false;        // ffmpeg exited with status 0 and left a cut file that is not empty
    std::string ffmpegWords;  // its last error lines when it exited with an error status
};

CutRun runCut(const std::string& ffmpeg, const std::vector<std::string>& arguments,
              const std::string& cutmusicpath, const std::stop_token& stop)
{
    ChildProcess cut(ffmpeg, arguments);
    cut.waitUntilExit(stop);
    CutRun run{cut.started(), cut.exitCode() == 0 && isNonEmptyFile(cutmusicpath), {}};
    if (cut.exitCode().value_or(0) != 0) {
        run.ffmpegWords = ffmpegErrorLines(cut);
    }
    if (!run.made) {
        std::error_code ignored;
        fs::remove(pathOf(cutmusicpath),
                   ignored);  // ffmpeg would not overwrite it, nor a merge take it
    }
    return run;
}

}  // namespace

FfmpegFailure cutMusic(const std::string& ffmpeg, const std::string& musicpath,
                       const std::string& length, long long seconds, const MusicEffects& effects,
                       const std::string& cutmusicpath, const std::stop_token& stop)
{
    CutRun run;
    bool started = false;
    if (effects == MusicEffects{}) {
        // The stream copy keeps MP3 music exactly as it is, but an MP3 file cannot hold the
        // stream of other formats (WAV, AAC, ...): ffmpeg then fails, leaving an empty file
        // or none, and the music is cut again, encoded to MP3 this time.
        run = runCut(ffmpeg, cutArguments(musicpath, length, "copy", cutmusicpath), cutmusicpath,
                     stop);
        started = run.started;
        if (started && !run.made) {
            run = runCut(ffmpeg, cutArguments(musicpath, length, "libmp3lame", cutmusicpath),
                         cutmusicpath, stop);
        }
    } else {
        // The song's own end is needed only where the fade falls over it.
        const auto songLength = effects.fadeOut && !effects.loop
                                    ? musicDuration(musicpath, stop)
                                    : std::optional<std::chrono::microseconds>();
        const std::string fade =
            effects.fadeOut ? fadeOutFilter(seconds, songLength, effects.loop) : std::string();
        run = runCut(ffmpeg, cutArguments(musicpath, length, effects.loop, fade, cutmusicpath),
                     cutmusicpath, stop);
        started = run.started;
    }
    if (!started) {
        return {"cannot start " + ffmpeg, {}};
    }
    if (!run.made) {
        return {"ffmpeg could not cut the music", run.ffmpegWords};
    }
    return {};
}
