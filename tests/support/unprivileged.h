// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <functional>
#include <ostream>
#include <string>

// Makes the file accesses of the calling thread, and of the processes it starts, those of
// the unprivileged user "nobody" when the tests run as root (a container, say), so that a
// folder's permissions hold there as for any user. The file-system user is the thread's own:
// other threads stay as they are. Adds a test failure when it cannot be changed.
void dropFileSystemPrivileges();

// Runs work on a thread of its own without file-system privileges and waits for it.
void runUnprivileged(const std::function<void()>& work);

// What a process of runInUnprivilegedProcess ended with.
struct UnprivilegedRun {
    int exitCode = -1;   // -1 when it did not end by itself
    std::string output;  // what work wrote to the stream it was given
};

// Runs work in a child process of the user "nobody" when the tests run as root (as it is
// otherwise), also for the programs it starts, and waits for it. Its exit status is what work
// returns. Only work's output comes back: keep test assertions out of work.
UnprivilegedRun runInUnprivilegedProcess(const std::function<int(std::ostream& output)>& work);
