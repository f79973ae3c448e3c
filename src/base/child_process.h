// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

// A program started by its path with an argument list, never through a shell; a name
// without a slash is looked up on the search path. The path and the arguments reach the
// program byte for byte, whatever their encoding. Its standard input is the null device
// and its output goes nowhere, so it can neither ask a question nor stall on a full pipe;
// it inherits no other open file. A program still running when its handle goes away is
// ended, and the kernel ends it when the thread that started it ends (the whole program
// killed included), so it never outlives the program.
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

private:
    // Collects the exit of the program once it has exited, waiting for it when block is
    // set; true once it has exited or never started.
    bool reap(bool block) const;

    pid_t pid_ = -1;  // -1 when the program never started
    int pidfd_ = -1;  // a descriptor that becomes readable at the exit, when the kernel has one
    mutable bool exited_ = false;
    mutable std::optional<int> waitStatus_;  // none when the exit was collected elsewhere
};
