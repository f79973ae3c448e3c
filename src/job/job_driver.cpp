// SPDX-License-Identifier: GPL-3.0-or-later

#include "job/job_driver.h"

#include <filesystem>
#include <optional>
#include <stdexcept>

#include <QCoreApplication>

#include "base/file_helpers.h"
#include "base/work_folders.h"
#include "base/working_folder_lock.h"
#include "frames/frame_files.h"
#include "frames/schedule.h"
#include "pictures/fitting_folder.h"
#include "pictures/template_size.h"
#include "soundtrack/soundtrack.h"
#include "storage/kept_video.h"
#include "video/encoding.h"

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
    if (fs::exists(fs::symlink_status(path, error))) {
        return;
    }
    if (!fs::create_directory(path, error) || error) {
        throw std::runtime_error("cannot make the folder " + path + ": " + error.message());
    }
}

// The encoder and ffmpeg write over a file of their output's name in place, and a video in
// newvideo may be a further name of a kept one: newvideo is made anew or not at all.
void makeNewFolder(const std::string& path)
{
    std::error_code error;
    if (!fs::create_directory(path, error) || error) {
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
    // Only the pictures the video shows are fitted; the frames follow their own names.
    const FittedFolder fitted =
        fitPictureFolder(request.orpicsdir, picturesShownAtMost(request.videotime), request.colorx,
                         templateSize.width, templateSize.height, folders.ospath, env.stop);
    const std::optional<FrameSize>& frameSize = fitted.frame;
    status.setAlertx(QT_TRANSLATE_NOOP("Status", "处理完成~"));
    showProgress(status, 50);

    const std::vector<std::string>& picsList = fitted.pictures;
    const FrameList frames = makeFrameList(
        picsList,
        secondsPerPicture(picsList.size(), request.videotime, scheduleGenerator(), env.stop), fps);
    status.setAlertx(QT_TRANSLATE_NOOP("Status", "源文件生成~"));
    ensureSpaceForFrameFiles(frames, folders.newpicsdir);
    writeFrameFiles(frames, folders.newpicsdir, env.stop);
    status.setAlertx(QT_TRANSLATE_NOOP("Status", "生成完成~"));
    showProgress(status, 70);

    status.setAlertx(QT_TRANSLATE_NOOP("Status", "生成视频，耐心等待~"));
    encodeVideo(folders.newpicsdir, folders.videopath, frames, request.frameEffects, fps, frameSize,
                status, env);

    auto soundtrack = SoundtrackOutcome::merged;
    if (withMusic) {
        soundtrack = addSoundtrack(request.videotime, request.musicpath, request.musicEffects,
                                   folders, status, env);
    }

    // The soundtrack has ended every process it started by the time it returns.
    env.pause(kEndPause);
    removeImg(folders.picsdir);
    removeImg(folders.newpicsdir);
    // With the scratch folders gone, a copy finds the most room. A video that cannot be kept
    // stops the job: the one in newvideo stays until the next job.
    const bool merged = soundtrack == SoundtrackOutcome::merged;
    const std::string kept =
        keepVideo(withMusic && merged ? folders.finalvideopath : folders.videopath,
                  folders.videosdir, env.now());
    status.setAlertx(merged ? QT_TRANSLATE_NOOP("Status", "生成完成~")
                            : QT_TRANSLATE_NOOP("Status", "添加音乐失败~"));
    showProgress(status, 100);
    return kept;
}

bool runJob(const JobRequest& request, StatusChannel& status, const JobEnvironment& env,
            std::string* keptVideo)
{
    try {
        const std::string kept = mainexe(request, status, env);
        if (keptVideo) {
            *keptVideo = kept;
        }
        return true;
    } catch (const JobCancelled&) {
        return false;
    } catch (const std::exception& failure) {
        tellReason(status, *env.err,
                   QCoreApplication::translate("Reason", "vexilo: the job stopped:").toStdString() +
                       " " + failure.what());
        return false;
    }
}
