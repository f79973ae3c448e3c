// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>

#include "base/status_channel.h"

class QLabel;
class QObject;
class QProgressBar;
class QString;

// The widgets that show a job's status: the bar p1, the progress text lp1, the time left ltime
// and the status message lalert; and the lines that tell its outcome: the reason lreason, which
// takes the place of the Saved-in line l0, and the note lnote.
struct StatusWidgets {
    QProgressBar* p1 = nullptr;
    QLabel* lp1 = nullptr;
    QLabel* ltime = nullptr;
    QLabel* lalert = nullptr;
    QLabel* l0 = nullptr;
    QLabel* lreason = nullptr;
    QLabel* lnote = nullptr;
};

// Shows why a job or a start click stopped where it is read without hovering, in lreason in
// place of l0, and as the tooltip of the status message. An empty reason brings l0 back.
void showReason(const StatusWidgets& widgets, const QString& reason);

// Shows what a job went on without in lnote, and as the tooltip of the status message. An
// empty note hides lnote.
void showNote(const StatusWidgets& widgets, const QString& note);

// Shows the encoding's time left in ltime (app/time_left_text); a negative count hides it.
void showTimeLeft(const StatusWidgets& widgets, long long seconds);

// Clears the reason and the note a job or a start click before left; the status texts and the
// bar stay.
void clearOutcome(const StatusWidgets& widgets);

// What a job tells the window that no widget shows, each called on the window thread, as the
// writes are applied.
struct JobFacts {
    std::function<void()> videoWhole;
    std::function<void(const QString& path)> videoKept;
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
    WindowStatus(QObject* context, StatusWidgets widgets, JobFacts facts, std::stop_token stop);

    void setAlertx(const std::string& text) override;  // hides the time left too
    void setProg1(int percent) override;
    void setLprog1(const std::string& text) override;
    void setReason(const std::string& text) override;     // showReason
    void setNote(const std::string& text) override;       // showNote
    void setTimeLeft(long long seconds) override;         // showTimeLeft
    void setVideoWhole() override;                        // JobFacts::videoWhole
    void setKeptVideo(const std::string& path) override;  // JobFacts::videoKept

private:
    struct Handoff;

    void handOver(std::function<void(const StatusWidgets&)> apply);

    QObject* context_;
    StatusWidgets widgets_;
    JobFacts facts_;
    std::stop_token stop_;
    std::shared_ptr<Handoff> handoff_;  // shared with the queued writes, which may outlive us
    std::uint64_t written_ = 0;
};
