// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <functional>
#include <stop_token>
#include <thread>

#include <QObject>
#include <QString>

#include "app/window_status.h"
#include "base/status_channel.h"
#include "job/job_request.h"

// A job as the window runs it: the request, the window's status channel and the stop token
// of the job thread.
using JobFunction = std::function<void(const JobRequest&, StatusChannel&, std::stop_token)>;

// The program's job: the whole video job in the process's current directory, with real
// pauses that end early when stop is requested.
void runProductJob(const JobRequest& request, StatusChannel& status, std::stop_token stop);

// Runs at most one job at a time, each on a new thread of its own, showing its status on the
// window's widgets. Lives on the window thread.
class JobRunner : public QObject {
    Q_OBJECT
public:
    JobRunner(JobFunction job, StatusWidgets widgets);
    ~JobRunner() override;  // stops and joins a running job

    // From start until the job thread has been joined, at its end notice or by stop().
    bool busy() const { return thread_.joinable(); }

    // Whether the job started last has told that its video is whole, so that a stop keeps it;
    // and where it kept it, once it has told that (empty before).
    bool videoWhole() const { return videoWhole_; }
    const QString& keptVideo() const { return keptVideo_; }

    // Starts the job with its own copy of request and returns at once. Ignored while busy.
    void start(JobRequest request);

    // Asks a running job to stop; it stops at its next status write, pause or wait for a
    // child process, and `ended` follows as for any other end.
    void requestStop();

    // Asks a running job to stop and waits until its thread has ended.
    void stop();

signals:
    // The job thread has ended, by finishing or failing; the next start is accepted.
    void ended();

private:
    void joinEndedRun(std::uint64_t run);

    JobFunction job_;
    StatusWidgets widgets_;
    std::uint64_t runs_ = 0;  // tells a late end notice of a stopped run from the current one
    bool videoWhole_ = false;
    QString keptVideo_;
    std::jthread thread_;
};
