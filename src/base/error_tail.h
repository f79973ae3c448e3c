// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <thread>

// The last bytes a child process writes to a pipe, read on a thread of its own as they come,
// so that the writer never waits on a full pipe and the memory kept never grows past keep.
class ErrorTail {
public:
    // Takes over readEnd, a pipe's read end set to O_NONBLOCK, and starts reading it.
    // Throws std::system_error when the thread's wake-up descriptor cannot be made.
    ErrorTail(int readEnd, std::size_t keep);
    ~ErrorTail();
    ErrorTail(const ErrorTail&) = delete;
    ErrorTail& operator=(const ErrorTail&) = delete;

    // Stops the thread and takes what the pipe holds now without waiting for more. Once the
    // writer has exited, that is all it wrote, even while a process it started (which
    // inherited the pipe) keeps the pipe open.
    void finish();

    // The last keep bytes read so far.
    std::string text() const;

private:
    enum class Read { some, empty, ended };

    void readUntilStopped();
    // One read of what the pipe holds, kept in the tail: ended at the pipe's end or an error.
    Read readOnce();

    int pipe_;
    int wake_;
    std::size_t keep_;
    mutable std::mutex mutex_;
    std::string tail_;
    bool finished_ = false;
    std::thread reader_;  // last: started once everything it uses is in place
};
