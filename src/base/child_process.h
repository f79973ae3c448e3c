// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

// How much of the end of a program's standard error is kept: enough for FFmpeg's line that
// names a failure's cause, which its closing progress line, size summary and statistics
// follow (some 300 bytes).
inline constexpr std::size_t kErrorTailBytes = 4096;

// A process as the system numbers it: its PID on POSIX, its process ID on Windows.
using ProcessId = std::int64_t;

// The processor time (user and system, all threads) the process has used so far; none when
// it cannot be read (no such process, no right to it). A process that has exited keeps its
// last count as long as its exit has not been collected (on POSIX, until it is reaped; on
// Windows, while a handle to it is open).
std::optional<std::chrono::nanoseconds> processorTime(ProcessId process);

// A program started by its path with an argument list, never through a shell; a name
// without a slash (on Windows, without a slash, backslash or drive) is looked up on the
// search path, and on Windows given ".exe" when it has no extension. The path and the arguments
// reach the program as they are: byte for byte on POSIX, whatever their encoding; on Windows, as
// the UTF-8 they are, through the command line the C runtime splits back into them (batch files,
// which only cmd.exe runs, are not started). Its standard input is the null device and its
// standard output goes nowhere; its standard error is read as it comes by a thread of its
// own, which keeps only the last kErrorTailBytes, so the program can neither ask a question
// nor stall on a full pipe, however much it writes. It inherits no other open file, and on
// Windows opens no console window. A program still running when its handle goes away is
// ended, and the system ends it when this program ends, however it ends (killed included),
// so it never outlives the program: on POSIX the kernel ends it already when the thread that
// started it ends; on Windows it belongs to a job object of this program that ends its
// processes when it closes.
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

    // Forcibly ends the program if it still runs, and waits until it is gone.
    void end();

    // The exit code of a program that has exited by itself; none while it still runs, when
    // it never started, or when it was ended: by a signal on POSIX, by end() anywhere.
    std::optional<int> exitCode();

    // The processor time the program has used so far (see processorTime(ProcessId)); none
    // when it never started or its exit has been seen.
    std::optional<std::chrono::nanoseconds> processorTime() const;

    // The last kErrorTailBytes (at most) the program wrote to its standard error: all that
    // it wrote before its exit once it has exited, so far while it runs. Empty when it never
    // started.
    std::string errorTail();

private:
    struct State;  // the system's handles of the program, in the platform's source
    std::unique_ptr<State> state_;
};
