// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <functional>
#include <memory>

class QObject;

// The requests to stop that come from outside the program stop a running job the way closing
// the window does, instead of ending the program on the spot and leaving its ffmpeg behind.
//
// POSIX: SIGTERM, SIGINT and SIGHUP (`timeout`, `kill`, Ctrl+C, a closed terminal, a logout).
// The handler does nothing but write the signal's number to a pipe (the self-pipe: write()
// is async-signal-safe). Each handler is set with SA_RESETHAND: a second signal of the same
// kind ends the program at once, as if there were no handler. The pipe is not inherited by
// child processes, and children get the default handling back when they start their program.
//
// Windows: the console's control events, Ctrl+C, Ctrl+Break, the console closed, the user
// logging off and the system shutting down (a program without a console gets none). Windows
// calls the handler on a thread of its own; it records the event and wakes the program. A
// second Ctrl+C or Ctrl+Break ends the program at once. Windows ends the program as soon as the
// handler returns from the console's closing, a logoff or a shutdown, and a few seconds later
// if it does not return: for these the handler holds the program until finished() says its
// children are gone.
//
// A "signal" below is a number that is never 0: on POSIX the signal's own, on Windows one per
// console event. The program acts on it the same way everywhere.
//
// At most one StopSignals exists at a time.
class StopSignals {
public:
    StopSignals();   // sets the handlers; throws std::system_error when it cannot
    ~StopSignals();  // calls finished(), restores the handling found before
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // A signal that has arrived and was not taken yet, or 0 when none has; never blocks.
    int take();

    // Blocks until a signal arrives and takes it, or returns 0 once wake() is called.
    int wait();

    // Ends a wait() on another thread.
    void wake();

    // Tells a handler that holds the program for the end of the session that the job has
    // stopped and its child processes have ended, so the program may be ended now. Call it
    // once the job is over, before the program ends. Does nothing on POSIX.
    void finished();

    // The first signal that arrived since the handlers were set, or 0.
    static int received();
};

// Calls onSignal on the calling thread's event loop, once, with the first signal taken from
// stopSignals, for as long as the returned watcher lives; it must not outlive stopSignals.
std::unique_ptr<QObject> watchStopSignals(StopSignals& stopSignals,
                                          std::function<void(int)> onSignal);

// What the watcher of watchStopSignals does when it is woken: takes the signal that arrived,
// ends the watching with stopWatching and hands the signal to onSignal; nothing when none has
// arrived.
std::function<void()> stopSignalHandler(StopSignals& stopSignals,
                                        std::function<void()> stopWatching,
                                        std::function<void(int)> onSignal);

// The program's exit status when a signal stopped it: 128 + the signal's number on POSIX, and
// on Windows that of the POSIX signal the event stands for: 130 (SIGINT) for Ctrl+C, 129
// (SIGHUP) for the console closed and a logoff, 143 (SIGTERM) for Ctrl+Break, the way to stop a
// console program from another, and a shutdown.
int stopExitCode(int signal);

// A name for the signal that follows "stopped by", such as "SIGTERM" or "Ctrl+C".
const char* signalName(int signal);
