// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/window_status.h"

#include <condition_variable>
#include <mutex>

#include <QLabel>
#include <QMetaObject>
#include <QProgressBar>
#include <QString>

#include "app/status_text.h"
#include "app/time_left_text.h"
#include "base/cancellation.h"
#include "base/path_text.h"

// Carries a job's status writes to the window's widgets and holds the writer until each is
// applied. The setters pack their values into a function for handOver, which numbers it, queues it
// on the context object and waits on the shared Handoff for that number. The show functions touch
// widgets directly, so they belong on the window thread.
struct WindowStatus::Handoff {
    std::mutex mutex;
    std::condition_variable_any appliedChanged;
    std::uint64_t applied = 0;  // number of the last write applied on the window thread
};

void showReason(const StatusWidgets& widgets, const QString& reason)
{
    widgets.lalert->setToolTip(reason);
    widgets.lreason->setText(reason);
    widgets.lreason->setVisible(!reason.isEmpty());
    // l0 and lreason share one place, so their visibility is always set to opposites.
    widgets.l0->setVisible(reason.isEmpty());
}

void showNote(const StatusWidgets& widgets, const QString& note)
{
    // showReason sets this same tooltip, so the later call decides it, even with an empty text.
    widgets.lalert->setToolTip(note);
    widgets.lnote->setText(note);
    widgets.lnote->setVisible(!note.isEmpty());
}

void showTimeLeft(const StatusWidgets& widgets, long long seconds)
{
    // Zero still counts as a time and shows the under-a-minute text; only negative values hide the
    // label.
    widgets.ltime->setText(seconds < 0 ? QString() : timeLeftText(seconds));
    widgets.ltime->setVisible(seconds >= 0);
}

void clearOutcome(const StatusWidgets& widgets)
{
    showNote(widgets, {});
    showReason(widgets, {});
}

WindowStatus::WindowStatus(QObject* context, StatusWidgets widgets, JobFacts facts,
                           std::stop_token stop)
    : context_(context),
      widgets_(widgets),
      facts_(std::move(facts)),
      stop_(std::move(stop)),
      handoff_(std::make_shared<Handoff>())
{
}

void WindowStatus::setAlertx(const std::string& text)
{
    // The time left belongs to the step it was told in.
    handOver([shown = shownStatus(text)](const StatusWidgets& widgets) {
        widgets.lalert->setText(shown);
        showTimeLeft(widgets, -1);
    });
}

void WindowStatus::setProg1(int percent)
{
    handOver([percent](const StatusWidgets& widgets) { widgets.p1->setValue(percent); });
}

void WindowStatus::setLprog1(const std::string& text)
{
    handOver(
        [shown = shownStatus(text)](const StatusWidgets& widgets) { widgets.lp1->setText(shown); });
}

void WindowStatus::setReason(const std::string& text)
{
    handOver([shown = QString::fromStdString(text)](const StatusWidgets& widgets) {
        showReason(widgets, shown);
    });
}

void WindowStatus::setNote(const std::string& text)
{
    handOver([shown = QString::fromStdString(text)](const StatusWidgets& widgets) {
        showNote(widgets, shown);
    });
}

void WindowStatus::setTimeLeft(long long seconds)
{
    handOver([seconds](const StatusWidgets& widgets) { showTimeLeft(widgets, seconds); });
}

void WindowStatus::setVideoWhole()
{
    // The callback is copied into the queued write, which therefore needs nothing from this object
    // when it runs.
    handOver([told = facts_.videoWhole](const StatusWidgets&) { told(); });
}

void WindowStatus::setKeptVideo(const std::string& path)
{
    handOver(
        [told = facts_.videoKept, shown = qtPathOf(path)](const StatusWidgets&) { told(shown); });
}

void WindowStatus::handOver(std::function<void(const StatusWidgets&)> apply)
{
    // Tickets start at 1 while applied starts at 0, so the first write can't pass for applied
    // before it has run.
    const std::uint64_t ticket = ++written_;
    // Captures copies and the shared Handoff, never this: after a cancelled wait the write stays
    // queued and may run once the WindowStatus is gone.
    QMetaObject::invokeMethod(
        context_,
        [handoff = handoff_, widgets = widgets_, ticket, apply = std::move(apply)] {
            apply(widgets);
            {
                // Updating under the mutex keeps the change from falling between the writer's
                // check and its sleep, which would lose the wake-up.
                std::lock_guard lock(handoff->mutex);
                handoff->applied = ticket;
            }
            handoff->appliedChanged.notify_all();
        },
        Qt::QueuedConnection);

    std::unique_lock lock(handoff_->mutex);
    // The wait returns the condition's value, so a write already applied succeeds even if stop has
    // been requested.
    if (!handoff_->appliedChanged.wait(lock, stop_, [&] { return handoff_->applied >= ticket; })) {
        throw JobCancelled();
    }
}
