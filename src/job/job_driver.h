// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>
#include <utility>

#include "base/cancellation.h"
#include "base/job_environment.h"
#include "base/status_channel.h"
#include "job/job_request.h"

// The job was stopped once its video was whole, and the video was kept all the same.
struct JobStoppedWithVideo : JobCancelled {
    explicit JobStoppedWithVideo(std::string kept) : keptVideo(std::move(kept)) {}
    std::string keptVideo;  // the kept video's path in videos
};

// Runs one whole job on the calling thread: reads the template, clears and makes the work
// folders, fits the pictures, writes the frame files, encodes the video, with music adds the
// soundtrack, and keeps the video in the videos folder, writing its progress to status
// between the stages. Returns the kept video's path; empty when there is no picture folder
// and so no job. A failure stops the job where it happens by throwing, leaving the work
// folders as they are; a working folder whose template cannot be read or that cannot be
// locked is left untouched. A stop request throws JobCancelled at the next status write,
// pause or wait; once the job's video is whole (the silent video judged complete after the
// encoding; with music, the merged video once the soundtrack found it complete) it first keeps
// that video as the job's end would, says so in one line on env.err and throws
// JobStoppedWithVideo. A stop while the music is added keeps the silent video, the line saying
// that its music was left out. It tells the channel when a stop starts to keep a video
// (setVideoWhole): once the silent video is judged complete.
std::string mainexe(const JobRequest& request, StatusChannel& status, const JobEnvironment& env);

// Runs mainexe and tells why a failure stopped it: one line on env.err that is also the
// channel's reason. Returns true when the job ran to its end, and then sets *keptVideo, when
// given, to the kept video's path; sets it too, returning false, for a job stopped once its
// video was whole (JobStoppedWithVideo). Either way a kept video's path also goes to the
// channel's setKeptVideo. Throws nothing but a JobCancelled of the channel's own, once stop
// is requested.
bool runJob(const JobRequest& request, StatusChannel& status, const JobEnvironment& env,
            std::string* keptVideo = nullptr);
