// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <sys/types.h>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_work_folder.h"

// The built program started as a separate process, the way a terminal or a script starts
// it: its arguments are passed as the exact bytes given (valid UTF-8 or not), it runs in
// folder with no display of any kind (unless environment adds one; its NAME=value entries
// take the place of the inherited ones), no input, and its
// standard output and error are kept in files.
class ProgramProcess {
public:
    ProgramProcess(const std::vector<std::string>& arguments, const std::filesystem::path& folder,
                   const std::vector<std::string>& environment = {});
    ~ProgramProcess();  // kills the program if it still runs
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;

    pid_t pid() const { return pid_; }

    // True once the program has ended, waiting at most timeout.
    bool waitFor(std::chrono::milliseconds timeout);

    // After the end: the exit code of a program that exited, or -1 when a signal ended it.
    int exitCode() const { return exitCode_; }
    // After the end: the signal that ended the program, or 0 when it exited.
    int endingSignal() const { return endingSignal_; }

    std::string out() const;
    std::string err() const;

private:
    TempWorkFolder streams_;
    pid_t pid_ = -1;
    bool ended_ = false;
    int exitCode_ = -1;
    int endingSignal_ = 0;
};

// True while a process of that number exists (a zombie counts as gone).
bool processRuns(pid_t pid);
