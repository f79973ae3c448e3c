// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>

#include "base/status_channel.h"

class QLabel;
class QObject;
class QProgressBar;

// The three widgets that show a job's status: the bar p1, the progress text lp1 and the
// status message lalert.
struct StatusWidgets {
    QProgressBar* p1 = nullptr;
    QLabel* lp1 = nullptr;
    QLabel* lalert = nullptr;
};

// A job's status channel as the window shows it. Made and written on the job thread, which
// never touches the widgets itself: each write is handed to the window thread, applied there
// in the order written, and the writer waits until it has been applied.
//
// The wait is not a blocking queued call, because the window thread may itself be waiting
// for the job to end (when the window closes): once stop is requested, a write that has not
// yet been applied throws JobCancelled instead. `context` is an object of the window thread
// that must not outlive the widgets; a write still queued when it is destroyed is dropped.
class WindowStatus : public StatusChannel {
public:
    WindowStatus(QObject* context, StatusWidgets widgets, std::stop_token stop);

    void setAlertx(const std::string& text) override;
    void setProg1(int percent) override;
    void setLprog1(const std::string& text) override;
    void setReason(const std::string& text) override;  // the tooltip of lalert
    void setNote(const std::string& text) override;    // the tooltip of lalert too
    // Kept on the job thread, not handed over: it may come after a stop, while the window
    // thread waits for the job to end.
    void setKeptVideo(const std::string& path) override { keptVideo_ = path; }

    // The path of the video the job kept, as the job last said it; empty until it says one.
    const std::string& keptVideo() const { return keptVideo_; }

private:
    struct Handoff;

    void handOver(std::function<void(const StatusWidgets&)> apply);

    QObject* context_;
    StatusWidgets widgets_;
    std::stop_token stop_;
    std::shared_ptr<Handoff> handoff_;  // shared with the queued writes, which may outlive us
    std::uint64_t written_ = 0;
    std::string keptVideo_;
};
