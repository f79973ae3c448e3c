// SPDX-License-Identifier: GPL-3.0-or-later

#include "job/job_driver.h"

#include <filesystem>
#include <optional>
#include <stdexcept>

#include <QCoreApplication>

#include "base/file_helpers.h"
#include "base/path_text.h"
#include "base/work_folders.h"
#include "base/working_folder_lock.h"
#include "frames/frame_files.h"
#include "frames/schedule.h"
#include "pictures/fitting_folder.h"
#include "pictures/fitting_note.h"
#include "pictures/template_size.h"
#include "soundtrack/soundtrack.h"
#include "storage/kept_video.h"
#include "video/encoding.h"
#include "video/video_check.h"

namespace fs = std::filesystem;

namespace {

constexpr double kEndPause = 2.5;

// Status writes are the job's stage boundaries: a stop request ends the job at the next one.
class StoppableStatus : public StatusChannel {
public:
    StoppableStatus(StatusChannel& status, std::stop_token stop)
        : status_(status), stop_(std::move(stop))
    {
    }
    void setAlertx(const std::string& text) override
    {
        throwIfStopped(stop_);
        status_.setAlertx(text);
    }
    void setProg1(int percent) override
    {
        throwIfStopped(stop_);
        status_.setProg1(percent);
    }
    void setLprog1(const std::string& text) override
    {
        throwIfStopped(stop_);
        status_.setLprog1(text);
    }
    void setReason(const std::string& text) override
    {
        throwIfStopped(stop_);
        status_.setReason(text);
    }
    void setNote(const std::string& text) override
    {
        throwIfStopped(stop_);
        status_.setNote(text);
    }
    void setTimeLeft(long long seconds) override
    {
        throwIfStopped(stop_);
        status_.setTimeLeft(seconds);
    }
    void setVideoWhole() override
    {
        throwIfStopped(stop_);
        status_.setVideoWhole();
    }
    void setKeptVideo(const std::string& path) override
    {
        throwIfStopped(stop_);
        status_.setKeptVideo(path);
    }

private:
    StatusChannel& status_;
    std::stop_token stop_;
};

void showProgress(StatusChannel& status, int percent)
{
    status.setProg1(percent);
    status.setLprog1(progressText(percent));
}

void makeFolderUnlessPresent(const std::string& path)
{
    std::error_code error;
    if (fs::exists(fs::symlink_status(pathOf(path), error))) {
        return;
    }
    if (!fs::create_directory(pathOf(path), error) || error) {
        throw std::runtime_error("cannot make the folder " + path + ": " + error.message());
    }
}

// The encoder and ffmpeg write over a file of their output's name in place, and a video in
// newvideo may be a further name of a kept one: newvideo is made anew or not at all.
void makeNewFolder(const std::string& path)
{
    std::error_code error;
    if (!fs::create_directory(pathOf(path), error) || error) {
        throw std::runtime_error("cannot make the folder " + path + " anew: " +
                                 (error ? error.message() : "the cleanup could not remove it"));
    }
}

// A job that cannot set up its working folder stops where the set-up is shown, having
// touched nothing.
void stopAtSettingUp(StatusChannel& status)
{
    showProgress(status, 10);
    status.setAlertx(QT_TRANSLATE_NOOP("Status", "设置文件夹 ~"));
}

// The cleanup empties the scratch folders: pictures or music in one of them would be lost.
void refuseInputsInScratchFolders(const JobRequest& request, const WorkFolders& folders)
{
    const struct {
        const char* what;
        const std::string& path;
    } inputs[] = {{"picture folder", request.orpicsdir}, {"music", request.musicpath}};
    for (const auto& input : inputs) {
        if (input.path.empty()) {
            continue;
        }
        if (const std::string scratch = scratchFolderHolding(folders, input.path);
            !scratch.empty()) {
            throw std::runtime_error("the " + std::string(input.what) + " " + input.path +
                                     " is in the scratch folder " + scratch +
                                     ", which every job empties; move it out of there first");
        }
    }
}

// The job's end: removes the scratch folders and keeps video in videos, returning its path.
// With the scratch folders gone, a copy finds the most room. A video that cannot be kept
// stops the job: the one in newvideo stays until the next job.
std::string keepJobVideo(const std::string& video, const WorkFolders& folders,
                         const JobEnvironment& env)
{
    removeImg(folders.picsdir);
    removeImg(folders.newpicsdir);
    return keepVideo(video, folders.videosdir, env.now());
}

// Says that the job was stopped with its video kept at kept, and ends it. musicLeftOut: the
// video is the silent one of a job whose music the stop kept from being added.
[[noreturn]] void stoppedWithVideo(const std::string& kept, bool musicLeftOut,
                                   const JobEnvironment& env)
{
    *env.err << (musicLeftOut
                     ? QCoreApplication::translate("Reason",
                                                   "vexilo: the job was stopped before its music "
                                                   "was added; its video without music is kept:")
                     : QCoreApplication::translate("Reason",
                                                   "vexilo: the job was stopped; its finished "
                                                   "video is kept:"))
                    .toStdString()
             << ' ' << kept << std::endl;
    throw JobStoppedWithVideo(kept);
}

// Hands the kept video's path to the caller and to the channel, unstopped: a stop may have
// come before the video was kept.
void tellKeptVideo(const std::string& kept, StatusChannel& status, std::string* keptVideo)
{
    if (keptVideo) {
        *keptVideo = kept;
    }
    if (!kept.empty()) {
        status.setKeptVideo(kept);
    }
}

}  // namespace

std::string mainexe(const JobRequest& request, StatusChannel& channel, const JobEnvironment& env)
{
    if (request.orpicsdir.empty()) {
        return {};
    }
    const bool withMusic = !request.musicpath.empty();
    if (withMusic) {
        *env.out << "musicpath=" << request.musicpath << std::endl;
    }
    const WorkFolders folders(ospath(env.currentDir));
    StoppableStatus status(channel, env.stop);

    // A folder is known to be a working folder by its template, read before anything is
    // removed: a window started in a terminal's own folder, say, empties nothing of the
    // user's there.
    FrameSize templateSize;
    try {
        templateSize = readTemplateSize(folders.backpic);
    } catch (const std::runtime_error&) {
        stopAtSettingUp(status);
        throw;
    }

    // One job at a time in a working folder, held to the end of the job; a second one
    // touches nothing.
    const WorkingFolderLock lock(folders.ospath);
    if (lock.outcome() != WorkingFolderLock::Outcome::taken) {
        if (lock.outcome() == WorkingFolderLock::Outcome::heldByAnotherJob) {
            status.setAlertx(QT_TRANSLATE_NOOP("Status", "另一个任务正在使用此文件夹~"));
        } else {
            stopAtSettingUp(status);
        }
        throw std::runtime_error(lock.refusal());
    }

    status.setAlertx(QT_TRANSLATE_NOOP("Status", "清理文件残留~"));
    refuseInputsInScratchFolders(request, folders);
    removeImg(folders.picsdir);
    removeImg(folders.newpicsdir);
    removeImg(folders.newvideodir);
    status.setAlertx(QT_TRANSLATE_NOOP("Status", "清理完成~"));
    showProgress(status, 10);

    status.setAlertx(QT_TRANSLATE_NOOP("Status", "设置文件夹 ~"));
    makeFolderUnlessPresent(folders.picsdir);
    makeFolderUnlessPresent(folders.newpicsdir);
    makeNewFolder(folders.newvideodir);
    status.setAlertx(QT_TRANSLATE_NOOP("Status", "设置完成~"));
    showProgress(status, 30);

    status.setAlertx(QT_TRANSLATE_NOOP("Status", "图片处理~"));
    // Only the pictures the video shows are fitted, in the order asked; the frames follow it.
    // The words stay still while a picture zooms: they are drawn over its frames, not into it.
    const CaptionOptions captions{request.captions, request.dateCaptions, request.title,
                                  request.frameEffects.zoom};
    const FittedFolder fitted =
        fitPictureFolder(request.orpicsdir, picturesShownAtMost(request.videotime), request.colorx,
                         templateSize.width, templateSize.height, folders.ospath, env.stop,
                         request.pictureOrder, captions);
    const std::optional<FrameSize>& frameSize = fitted.frame;
    if (const std::string note = fittingNote(fitted); !note.empty()) {
        tellNote(status, *env.err, note);
    }
    status.setAlertx(QT_TRANSLATE_NOOP("Status", "处理完成~"));
    showProgress(status, 50);

    const std::vector<std::string>& picsList = fitted.pictures;
    FrameList frames = makeFrameList(
        picsList,
        secondsPerPicture(picsList.size(), request.videotime, scheduleGenerator(), env.stop), fps);
    for (std::size_t i = 0; i < fitted.wordsLayers.size(); ++i) {
        for (FrameRun& run : frames) {
            if (run.picture == picsList[i]) {
                run.wordsLayer = fitted.wordsLayers[i];
            }
        }
    }
    status.setAlertx(QT_TRANSLATE_NOOP("Status", "源文件生成~"));
    ensureSpaceForFrameFiles(frames, folders.newpicsdir);
    writeFrameFiles(frames, folders.newpicsdir, env.stop);
    status.setAlertx(QT_TRANSLATE_NOOP("Status", "生成完成~"));
    showProgress(status, 70);

    status.setAlertx(QT_TRANSLATE_NOOP("Status", "生成视频，耐心等待~"));
    // The job's video once it is whole: the silent video once judged complete, then with music
    // the merged one once the soundtrack found it complete. A stop from then on keeps it; one
    // before the soundtrack's outcome is known keeps the silent video without its music.
    std::string whole;
    std::optional<SoundtrackOutcome> soundtrack;
    try {
        try {
            encodeVideo(folders.newpicsdir, folders.videopath, frames, request.frameEffects, fps,
                        frameSize, status, env);
        } catch (const JobCancelled&) {
            // A stop in the pauses after the encoder closed the file finds it complete.
            if (videoFault(folders.videopath, frameCount(frames)).empty()) {
                whole = folders.videopath;
            }
            throw;
        }
        whole = folders.videopath;
        status.setVideoWhole();
        if (withMusic) {
            // A stop in the soundtrack leaves the silent video as it was.
            soundtrack = addSoundtrack(request.videotime, request.musicpath, request.musicEffects,
                                       folders, status, env);
            if (soundtrack == SoundtrackOutcome::merged) {
                whole = folders.finalvideopath;
            }
        }
        // The soundtrack has ended every process it started by the time it returns.
        throwIfStopped(env.stop);
        env.pause(kEndPause);
    } catch (const JobCancelled&) {
        if (whole.empty()) {
            throw;
        }
        stoppedWithVideo(keepJobVideo(whole, folders, env), withMusic && !soundtrack, env);
    }
    const std::string kept = keepJobVideo(whole, folders, env);
    try {
        status.setAlertx(soundtrack != SoundtrackOutcome::failed
                             ? QT_TRANSLATE_NOOP("Status", "生成完成~")
                             : QT_TRANSLATE_NOOP("Status", "添加音乐失败~"));
        showProgress(status, 100);
    } catch (const JobCancelled&) {
        stoppedWithVideo(kept, false, env);
    }
    return kept;
}

bool runJob(const JobRequest& request, StatusChannel& status, const JobEnvironment& env,
            std::string* keptVideo)
{
    try {
        const std::string kept = mainexe(request, status, env);
        tellKeptVideo(kept, status, keptVideo);
        return true;
    } catch (const JobStoppedWithVideo& stopped) {
        tellKeptVideo(stopped.keptVideo, status, keptVideo);
        return false;
    } catch (const JobCancelled&) {
        return false;
    } catch (const std::exception& failure) {
        tellReason(status, *env.err,
                   QCoreApplication::translate("Reason", "vexilo: the job stopped:").toStdString() +
                       " " + failure.what());
        return false;
    }
}
