// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/cancellation.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

// Turns a stop request into JobCancelled, either at once or out of a pause.
void throwIfStopped(const std::stop_token& stop)
{
    if (stop.stop_requested()) {
        throw JobCancelled();
    }
}

PauseFn interruptiblePause(std::stop_token stop)
{
    return [stop](double seconds) {
        std::mutex mutex;
        std::condition_variable_any wakeup;
        std::unique_lock lock(mutex);
        // The predicate stays false, so only the time or a stop ends the wait.
        wakeup.wait_for(lock, stop, std::chrono::duration<double>(seconds), [] { return false; });
        throwIfStopped(stop);
    };
}
