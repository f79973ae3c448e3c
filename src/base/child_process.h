#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

class QProcess;

// A program started by its path with an argument list, never through a shell. Its
// standard input is the null device and its output goes nowhere, so it can neither ask
// a question nor stall on a full pipe. A program still running when its handle goes
// away is ended.
class ChildProcess {
public:
    ChildProcess(const std::string& program, const std::vector<std::string>& arguments);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const;
    bool running() const;

    // True once the program has exited (or never started), waiting at most timeout.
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
    std::unique_ptr<QProcess> process_;
};
