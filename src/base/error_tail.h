// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

// The last bytes a child process writes to a pipe, read on a thread of its own as they come,
// so that the writer never waits on a full pipe and the memory kept never grows past keep.
class ErrorTail {
public:
    // A pipe's read end: a file descriptor on POSIX, a HANDLE on Windows.
    using PipeEnd = std::intptr_t;

    // Takes over readEnd and starts reading it. On POSIX it is a pipe's read end set to
    // O_NONBLOCK; on Windows the server end of a byte-mode named pipe opened for overlapped
    // reads (an anonymous pipe's read cannot be given up without closing the pipe).
    // Throws std::system_error when the thread's wake-up cannot be made.
    ErrorTail(PipeEnd readEnd, std::size_t keep);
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
    void keep(const char* bytes, std::size_t size);
    // Tells the reading thread to stop.
    void wakeReader();

    // A read takes at most a chunk; the pipe holds at most its capacity.
    static constexpr std::size_t kChunk = 4096;
    static constexpr std::size_t kPipeCapacity = 65536;

    PipeEnd pipe_;
    PipeEnd wake_;  // an eventfd on POSIX, an event on Windows: set when the thread is to stop
    std::size_t keep_;
    mutable std::mutex mutex_;
    std::string tail_;
    bool finished_ = false;
    std::thread reader_;  // last: started once everything it uses is in place
};
