// SPDX-License-Identifier: GPL-3.0-or-later

#include "soundtrack/soundtrack.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <system_error>

#include <QCoreApplication>

#include "base/cancellation.h"
#include "base/child_process.h"
#include "base/file_helpers.h"
#include "base/path_text.h"
#include "soundtrack/ffmpeg_runs.h"
#include "soundtrack/ffmpeg_words.h"
#include "soundtrack/merge_wait.h"
#include "soundtrack/merged_video.h"
#include "soundtrack/music_cut.h"
#include "video/video_check.h"

namespace fs = std::filesystem;

namespace {

constexpr double kAfterCutPause = 1.0;
constexpr double kAfterMergePause = 2.5;

// Why the merge made no video with music, with FFmpeg's last error lines when it exited by
// itself with an error. The file decides, not how the merge ended: a final.mp4 that is
// complete (it opens, holds the silent video's frames and an audio stream) counts whether
// the merge exited by itself or lingered after its file held still and was ended here
// (lingering). A merge that exited by itself with an error, or never started, made nothing.
// Empty when it made one.
FfmpegFailure mergeFault(ChildProcess& merge, const std::string& ffmpeg,
                         const std::string& finalvideopath, long long silentFrames, bool lingering)
{
    if (!merge.started()) {
        return {"cannot start " + ffmpeg, {}};
    }
    if (!lingering) {
        const auto exitCode = merge.exitCode();
        if (!exitCode || *exitCode != 0) {
            const std::string words = ffmpegErrorLines(merge);
            return {exitCode ? "the merge by ffmpeg exited with status " + std::to_string(*exitCode)
                             : "the merge by ffmpeg was ended by a signal",
                    words};
        }
    }
    const std::string fault = mergedVideoFault(finalvideopath, silentFrames);
    if (!fault.empty() && lingering) {
        return {"ffmpeg was still merging when it was ended, and " + fault, {}};
    }
    return {fault, {}};
}

// What a stage that did not finish leaves of its own: the cut music, and final.mp4 unless it
// was found complete (a merge stopped early leaves one without an index, which no player
// opens). The silent video stays.
void removeUnfinished(const WorkFolders& folders, bool finalVideoComplete)
{
    std::error_code ignored;
    fs::remove(pathOf(folders.cutmusicpath), ignored);
    if (!finalVideoComplete) {
        fs::remove(pathOf(folders.finalvideopath), ignored);
    }
}

// Runs step; false when a stop request ended it (JobCancelled).
bool ranUnstopped(const std::function<void()>& step)
{
    try {
        step();
        return true;
    } catch (const JobCancelled&) {
        return false;
    }
}

}  // namespace

long long cutSeconds(int videotime)
{
    const long long n = static_cast<long long>(videotime) + 1;
    if (n < 0) {
        throw std::runtime_error("no music length for a video of " + std::to_string(videotime) +
                                 " seconds");
    }
    return n;
}

std::string cutLength(int videotime)
{
    // Plain seconds: FFmpeg reads "HH:MM:SS" only up to 9999 hours, seconds without bound.
    return std::to_string(cutSeconds(videotime));
}

SoundtrackOutcome addSoundtrack(int videotime, const std::string& musicpath,
                                const MusicEffects& effects, const WorkFolders& folders,
                                StatusChannel& status, const JobEnvironment& env)
{
    status.setAlertx(QT_TRANSLATE_NOOP("Status", "开始添加音乐~"));
    const long long seconds = cutSeconds(videotime);
    const std::string ffmpeg = ffmpegPath(folders.ospath);

    std::optional<FfmpegFailure> verdict;  // set once the merged video has been judged
    try {
        FfmpegFailure cut = cutMusic(ffmpeg, musicpath, cutLength(videotime), seconds, effects,
                                     folders.cutmusicpath, env.stop);
        env.pause(kAfterCutPause);
        waitSettled(folders.cutmusicpath, env.pause);

        // The merge copies the silent video's stream, so a whole merged video has its frames.
        // No reader opens a silent video of no frames: then any merged file that is not empty
        // counts once it holds an audio stream.
        const long long silentFrames = storedFrameCount(folders.videopath).value_or(0);
        // Held to the end of the stage so that only this job's own merge is ended; its
        // destructor ends it when a stop or a failure leaves the stage early, before what it
        // wrote is removed below.
        ChildProcess merge(ffmpeg, mergeArguments(folders.videopath, folders.cutmusicpath,
                                                  folders.finalvideopath));
        // Once the merge has exited, a stop ends only the waits and the status writes left:
        // its file is judged and the stage ends as it would, and the job keeps the video it
        // leaves. A merge still at work is ended, and what it wrote removed, below.
        bool stopped = !ranUnstopped(
            [&] { waitForMerge(folders.finalvideopath, merge, env.pause, env.stop); });
        if (stopped && !merge.waitForExit(std::chrono::milliseconds(0))) {
            throw JobCancelled();
        }
        const auto judgeAndShow = [&](bool lingering) {
            verdict = cut.failure.empty() ? mergeFault(merge, ffmpeg, folders.finalvideopath,
                                                       silentFrames, lingering)
                                          : cut;
            if (!stopped) {
                stopped = !ranUnstopped([&] {
                    status.setAlertx(verdict->failure.empty()
                                         ? QT_TRANSLATE_NOOP("Status", "添加完成~")
                                         : QT_TRANSLATE_NOOP("Status", "添加音乐失败~"));
                });
            }
        };
        // A merge that has exited is judged at once. One still running is given the pause
        // before the termination step (cut short by a stop, its file having held still);
        // still running then, it is ended first and its file judged after, so that nothing
        // writes to the file being judged.
        const bool exitedDuringTheWait = merge.waitForExit(std::chrono::milliseconds(0));
        if (exitedDuringTheWait) {
            judgeAndShow(false);
        }
        if (!stopped) {
            stopped = !ranUnstopped([&] { env.pause(kAfterMergePause); });
        }
        if (!exitedDuringTheWait) {
            const bool lingering = !merge.waitForExit(std::chrono::milliseconds(0));
            merge.end();
            judgeAndShow(lingering);
        }
        merge.end();
    } catch (...) {
        removeUnfinished(folders, verdict && verdict->failure.empty());
        throw;
    }

    if (verdict->failure.empty()) {
        removevd(folders.videopath, *env.out);
        removevd(folders.cutmusicpath, *env.out);
        return SoundtrackOutcome::merged;
    }
    // The silent video stays whole as the job's result; what the merge left of final.mp4
    // is no video.
    std::error_code ignored;
    fs::remove(pathOf(folders.finalvideopath), ignored);
    if (fs::exists(fs::symlink_status(pathOf(folders.cutmusicpath), ignored))) {
        removevd(folders.cutmusicpath, *env.out);
    }
    // FFmpeg's own words come last, where a reader looks for the cause.
    std::string reason =
        QCoreApplication::translate("Reason", "vexilo: adding the music failed:").toStdString() +
        " " + verdict->failure + " (" +
        QCoreApplication::translate("Reason", "music:").toStdString() + " " + musicpath + ")";
    if (!verdict->ffmpegWords.empty()) {
        reason += "; ffmpeg: " + verdict->ffmpegWords;
    }
    ranUnstopped([&] { tellReason(status, *env.err, reason); });
    return SoundtrackOutcome::failed;
}
