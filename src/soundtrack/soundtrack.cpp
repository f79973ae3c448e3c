#include "soundtrack/soundtrack.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "job/child_process.h"
#include "job/file_helpers.h"
#include "soundtrack/ffmpeg_runs.h"
#include "soundtrack/merge_wait.h"

namespace fs = std::filesystem;

namespace {

constexpr double kAfterCutPause = 1.0;
constexpr double kAfterMergePause = 2.5;

bool isNonEmptyFile(const std::string& path)
{
    std::error_code error;
    const auto size = fs::file_size(path, error);
    return !error && size > 0;
}

// Runs the cut and waits for it; false when ffmpeg could not be started at all.
bool runCut(const std::string& ffmpeg, const std::vector<std::string>& arguments,
            const std::stop_token& stop)
{
    ChildProcess cut(ffmpeg, arguments);
    cut.waitUntilExit(stop);
    return cut.started();
}

// The stream copy keeps MP3 music exactly as it is, but an MP3 file cannot hold the
// stream of other formats (WAV, AAC, ...): ffmpeg then leaves an empty file or none, and
// the music is cut again, encoded to MP3 this time. Returns the reason when no cut music
// came of it, else an empty text.
std::string cutMusic(const std::string& ffmpeg, const std::string& musicpath,
                     const std::string& length, const std::string& cutmusicpath,
                     const std::stop_token& stop)
{
    if (!runCut(ffmpeg, cutArguments(musicpath, length, "copy", cutmusicpath), stop)) {
        return "cannot start " + ffmpeg;
    }
    if (isNonEmptyFile(cutmusicpath)) {
        return {};
    }
    std::error_code ignored;
    fs::remove(cutmusicpath, ignored);  // ffmpeg would not overwrite it
    runCut(ffmpeg, cutArguments(musicpath, length, "libmp3lame", cutmusicpath), stop);
    if (isNonEmptyFile(cutmusicpath)) {
        return {};
    }
    return "ffmpeg could not cut the music";
}

}  // namespace

std::string cutLength(int videotime)
{
    const long long n = static_cast<long long>(videotime) + 1;
    if (n < 0) {
        throw std::runtime_error("no music length for a video of " + std::to_string(videotime) +
                                 " seconds");
    }
    char text[16];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", n / 3600 % 24, n / 60 % 60, n % 60);
    return text;
}

SoundtrackOutcome addSoundtrack(int videotime, const std::string& musicpath,
                                const std::string& workingFolder, const std::string& newvideodir,
                                const std::string& videopath, StatusChannel& status,
                                const JobEnvironment& env)
{
    status.setAlertx("开始添加音乐~");
    const std::string finalvideopath = newvideodir + "/final.mp4";
    const std::string length = cutLength(videotime);
    const std::string cutmusicpath = newvideodir + "/output.mp3";
    const std::string ffmpeg = ffmpegPath(workingFolder);

    std::string failure = cutMusic(ffmpeg, musicpath, length, cutmusicpath, env.stop);
    env.pause(kAfterCutPause);
    waitSettled(cutmusicpath, env.pause);

    // Held to the end of the stage so that only this job's own merge is ended; its
    // destructor ends it when a stop or a failure leaves the stage early.
    ChildProcess merge(ffmpeg, mergeArguments(videopath, cutmusicpath, finalvideopath));
    waitForMerge(finalvideopath, merge, env.pause, env.stop);
    const bool merged = isNonEmptyFile(finalvideopath);
    status.setAlertx(merged ? "添加完成~" : "添加音乐失败~");
    env.pause(kAfterMergePause);
    merge.end();

    if (merged) {
        removevd(videopath, *env.out);
        removevd(cutmusicpath, *env.out);
        return SoundtrackOutcome::merged;
    }
    // The silent video stays as the job's result; what the merge left of final.mp4 is no
    // video.
    std::error_code ignored;
    fs::remove(finalvideopath, ignored);
    if (fs::exists(fs::symlink_status(cutmusicpath, ignored))) {
        removevd(cutmusicpath, *env.out);
    }
    if (failure.empty()) {
        failure = merge.started() ? "ffmpeg left no final.mp4" : "cannot start " + ffmpeg;
    }
    tellReason(status, *env.err,
               "vexilo: adding the music failed: " + failure + " (music: " + musicpath + ")");
    return SoundtrackOutcome::failed;
}
