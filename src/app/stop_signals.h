// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// SIGTERM, SIGINT and SIGHUP (`timeout`, `kill`, Ctrl+C, a closed terminal, a logout) stop a
// running job the way closing the window does, instead of ending the program on the spot
// and leaving its ffmpeg behind. The handler does nothing but write the signal's number to
// a pipe (the self-pipe: write() is async-signal-safe); the program reads the pipe on a
// thread or an event loop of its own and asks the job to stop. Each signal's handler is set
// with SA_RESETHAND: a second signal of the same kind ends the program at once, as if there
// were no handler.
//
// At most one StopSignals exists at a time. The pipe is not inherited by child processes,
// and children get the default handling back when they start their program.
class StopSignals {
public:
    StopSignals();   // sets the handlers; throws std::system_error when there is no pipe
    ~StopSignals();  // restores the handling found before
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The end of the pipe to watch for reading (for a QSocketNotifier).
    int receiveDescriptor() const { return pipe_[0]; }

    // The number of a signal that has arrived and was not taken yet, or 0 when none has;
    // never blocks.
    int take();

    // Blocks until a signal arrives and returns its number, or returns 0 once wake() is
    // called.
    int wait();

    // Ends a wait() on another thread.
    void wake();

    // The number of the first signal that arrived since the handlers were set, or 0.
    static int received();

private:
    int pipe_[2] = {-1, -1};
};

// The signal's usual name, such as "SIGTERM".
const char* signalName(int signal);
