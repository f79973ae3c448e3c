// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

// How much of the end of a program's standard error is kept: enough for FFmpeg's line that
// names a failure's cause, which its closing progress line, size summary and statistics
// follow (some 300 bytes).
inline constexpr std::size_t kErrorTailBytes = 4096;

// The processor time (user and system, all threads) the process pid has used so far, as
// /proc/PID/stat counts it in clock ticks; none when it cannot be read (no such process,
// no /proc). A process that has exited and is not yet reaped keeps its last count.
std::optional<std::chrono::nanoseconds> processorTime(pid_t pid);

class ErrorTail;

// A program started by its path with an argument list, never through a shell; a name
// without a slash is looked up on the search path. The path and the arguments reach the
// program byte for byte, whatever their encoding. Its standard input is the null device and
// its standard output goes nowhere; its standard error is read as it comes by a thread of
// its own, which keeps only the last kErrorTailBytes, so the program can neither ask a
// question nor stall on a full pipe, however much it writes. It inherits no other open file.
// A program still running when its handle goes away is ended, and the kernel ends it when
// the thread that started it ends (the whole program killed included), so it never outlives
// the program.
class ChildProcess {
public:
    ChildProcess(const std::string& program, const std::vector<std::string>& arguments);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const;
    bool running() const;

    // True once the program has exited (or never started), waiting at most timeout; a
    // negative timeout waits as long as it takes.
    bool waitForExit(std::chrono::milliseconds timeout);

    // Waits for the exit. When stop is requested meanwhile, ends the program and throws
    // JobCancelled.
    void waitUntilExit(const std::stop_token& stop);

    // Forcibly ends the program if it still runs, and reaps it.
    void end();

    // The exit code of a program that has exited by itself; none while it still runs, when
    // it never started, or when a signal ended it (end() included).
    std::optional<int> exitCode();

    // The processor time the program has used so far (see processorTime(pid_t)); none when
    // it never started or its exit has been collected.
    std::optional<std::chrono::nanoseconds> processorTime() const;

    // The last kErrorTailBytes (at most) the program wrote to its standard error: all that
    // it wrote before its exit once it has exited, so far while it runs. Empty when it never
    // started.
    std::string errorTail();

private:
    // Collects the exit of the program once it has exited, waiting for it when block is
    // set; true once it has exited or never started.
    bool reap(bool block) const;

    pid_t pid_ = -1;  // -1 when the program never started
    int pidfd_ = -1;  // a descriptor that becomes readable at the exit, when the kernel has one
    mutable bool exited_ = false;
    mutable std::optional<int> waitStatus_;  // none when the exit was collected elsewhere
    std::unique_ptr<ErrorTail> errorTail_;   // none when the pipe could not be made
};
