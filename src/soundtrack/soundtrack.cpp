// SPDX-License-Identifier: GPL-3.0-or-later

#include "soundtrack/soundtrack.h"

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include <QCoreApplication>

#include "base/child_process.h"
#include "base/file_helpers.h"
#include "soundtrack/ffmpeg_runs.h"
#include "soundtrack/merge_wait.h"
#include "soundtrack/merged_video.h"
#include "video/video_check.h"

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

// The stream copy keeps MP3 music exactly as it is, but an MP3 file cannot hold the
// stream of other formats (WAV, AAC, ...): ffmpeg then fails, leaving an empty file or
// none, and the music is cut again, encoded to MP3 this time. What a failed cut leaves is
// removed, so that no merge takes it for music. Returns the reason when no cut music came
// of it, else an empty text.
std::string cutMusic(const std::string& ffmpeg, const std::string& musicpath,
                     const std::string& length, const std::string& cutmusicpath,
                     const std::stop_token& stop)
{
    struct CutRun {
        bool started = false;
        bool made = false;  // ffmpeg exited with status 0 and left a cut file that is not empty
    };
    const auto cutWith = [&](const std::string& codec) {
        ChildProcess cut(ffmpeg, cutArguments(musicpath, length, codec, cutmusicpath));
        cut.waitUntilExit(stop);
        return CutRun{cut.started(), cut.exitCode() == 0 && isNonEmptyFile(cutmusicpath)};
    };
    const CutRun copying = cutWith("copy");
    if (!copying.started) {
        return "cannot start " + ffmpeg;
    }
    if (copying.made) {
        return {};
    }
    std::error_code ignored;
    fs::remove(cutmusicpath, ignored);  // ffmpeg would not overwrite it
    if (cutWith("libmp3lame").made) {
        return {};
    }
    fs::remove(cutmusicpath, ignored);
    return "ffmpeg could not cut the music";
}

// Why the merge made no video with music. The file decides, not how the merge ended: a
// final.mp4 that is complete (it opens, holds the silent video's frames and an audio stream)
// counts whether the merge exited by itself or lingered after its file held still and was
// ended here (lingering). A merge that exited by itself with an error, or never started,
// made nothing. Empty when it made one.
std::string mergeFault(ChildProcess& merge, const std::string& ffmpeg,
                       const std::string& finalvideopath, long long silentFrames, bool lingering)
{
    if (!merge.started()) {
        return "cannot start " + ffmpeg;
    }
    if (!lingering) {
        const auto exitCode = merge.exitCode();
        if (!exitCode) {
            return "the merge by ffmpeg was ended by a signal";
        }
        if (*exitCode != 0) {
            return "the merge by ffmpeg exited with status " + std::to_string(*exitCode);
        }
    }
    const std::string fault = mergedVideoFault(finalvideopath, silentFrames);
    if (!fault.empty() && lingering) {
        return "ffmpeg was still merging when it was ended, and " + fault;
    }
    return fault;
}

}  // namespace

std::string cutLength(int videotime)
{
    const long long n = static_cast<long long>(videotime) + 1;
    if (n < 0) {
        throw std::runtime_error("no music length for a video of " + std::to_string(videotime) +
                                 " seconds");
    }
    // Plain seconds: FFmpeg reads "HH:MM:SS" only up to 9999 hours, seconds without bound.
    return std::to_string(n);
}

SoundtrackOutcome addSoundtrack(int videotime, const std::string& musicpath,
                                const WorkFolders& folders, StatusChannel& status,
                                const JobEnvironment& env)
{
    status.setAlertx(QT_TRANSLATE_NOOP("Status", "开始添加音乐~"));
    const std::string length = cutLength(videotime);
    const std::string ffmpeg = ffmpegPath(folders.ospath);

    std::string failure = cutMusic(ffmpeg, musicpath, length, folders.cutmusicpath, env.stop);
    env.pause(kAfterCutPause);
    waitSettled(folders.cutmusicpath, env.pause);

    // The merge copies the silent video's stream, so a whole merged video has its frames.
    // No reader opens a silent video of no frames: then any merged file that is not empty
    // counts once it holds an audio stream.
    const long long silentFrames = storedFrameCount(folders.videopath).value_or(0);
    // Held to the end of the stage so that only this job's own merge is ended; its
    // destructor ends it when a stop or a failure leaves the stage early.
    ChildProcess merge(
        ffmpeg, mergeArguments(folders.videopath, folders.cutmusicpath, folders.finalvideopath));
    waitForMerge(folders.finalvideopath, merge, env.pause, env.stop);
    const auto judgeAndShow = [&](bool lingering) {
        if (failure.empty()) {
            failure = mergeFault(merge, ffmpeg, folders.finalvideopath, silentFrames, lingering);
        }
        status.setAlertx(failure.empty() ? QT_TRANSLATE_NOOP("Status", "添加完成~")
                                         : QT_TRANSLATE_NOOP("Status", "添加音乐失败~"));
    };
    // A merge that has exited is judged at once. One still running is given the pause
    // before the termination step; still running then, it is ended first and its file
    // judged after, so that nothing writes to the file being judged.
    const bool exitedDuringTheWait = merge.waitForExit(std::chrono::milliseconds(0));
    if (exitedDuringTheWait) {
        judgeAndShow(false);
    }
    env.pause(kAfterMergePause);
    if (!exitedDuringTheWait) {
        const bool lingering = !merge.waitForExit(std::chrono::milliseconds(0));
        merge.end();
        judgeAndShow(lingering);
    }
    merge.end();

    if (failure.empty()) {
        removevd(folders.videopath, *env.out);
        removevd(folders.cutmusicpath, *env.out);
        return SoundtrackOutcome::merged;
    }
    // The silent video stays whole as the job's result; what the merge left of final.mp4
    // is no video.
    std::error_code ignored;
    fs::remove(folders.finalvideopath, ignored);
    if (fs::exists(fs::symlink_status(folders.cutmusicpath, ignored))) {
        removevd(folders.cutmusicpath, *env.out);
    }
    tellReason(
        status, *env.err,
        QCoreApplication::translate("Reason", "vexilo: adding the music failed:").toStdString() +
            " " + failure + " (" + QCoreApplication::translate("Reason", "music:").toStdString() +
            " " + musicpath + ")");
    return SoundtrackOutcome::failed;
}
