// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/job_runner.h"

#include <QMetaObject>

#include "base/job_environment.h"
#include "job/job_driver.h"

void runProductJob(const JobRequest& request, StatusChannel& status, std::stop_token stop)
{
    runJob(request, status, productEnvironment(std::move(stop)));
}

JobRunner::JobRunner(JobFunction job, StatusWidgets widgets)
    : job_(std::move(job)), widgets_(widgets)
{
}

JobRunner::~JobRunner()
{
    stop();
}

void JobRunner::start(JobRequest request)
{
    if (busy()) {
        return;
    }
    const std::uint64_t run = ++runs_;
    videoWhole_ = false;
    keptVideo_.clear();
    // Called on the window thread; a late one of a run before changes nothing.
    JobFacts facts{[this, run] {
                       if (run == runs_) {
                           videoWhole_ = true;
                       }
                   },
                   [this, run](const QString& path) {
                       if (run == runs_) {
                           keptVideo_ = path;
                       }
                   }};
    // The thread gets copies of everything it uses; `this` serves only as the window-thread
    // context of the queued calls and is not read on the job thread.
    thread_ = std::jthread([this, run, job = job_, widgets = widgets_, facts = std::move(facts),
                            request = std::move(request)](std::stop_token stop) {
        WindowStatus status(this, widgets, facts, stop);
        try {
            job(request, status, stop);
        } catch (...) {
            // The job has told why it stopped, or it was stopped: the thread just ends.
        }
        QMetaObject::invokeMethod(
            this, [this, run] { joinEndedRun(run); }, Qt::QueuedConnection);
    });
}

void JobRunner::requestStop()
{
    thread_.request_stop();
}

void JobRunner::stop()
{
    if (thread_.joinable()) {
        thread_.request_stop();
        thread_.join();
    }
}

void JobRunner::joinEndedRun(std::uint64_t run)
{
    if (run != runs_) {
        return;
    }
    if (thread_.joinable()) {
        thread_.join();  // its last act was to post this notice
    }
    emit ended();
}
